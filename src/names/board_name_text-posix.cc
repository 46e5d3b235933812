/*
 * Treats the board's bytes and the file system's form as the same, so conversions change nothing
 * and a character is one byte.
 */
#include "names/board_name_text.h"

#include <algorithm>

namespace veldir {

std::string systemFormOf(std::string_view formed) {
  return std::string(formed);
}

std::string_view systemFormIn(std::string_view formed, std::string&) {
  // Views the caller's bytes, not the buffer, so it is valid only while they are.
  return formed;
}

std::string boardFormOf(std::string_view systemForm) {
  return std::string(systemForm);
}

std::size_t boardCharacterCount(std::string_view systemForm) {
  return systemForm.size();
}

std::size_t boardCharactersSize(std::string_view systemForm, std::size_t count) {
  return std::min(count, systemForm.size());
}

bool endsWithSystemSeparator(std::string_view systemForm) {
  return systemForm.ends_with('/');
}

}  // namespace veldir
