/*
 * Both conversions copy the name byte for byte, whatever bytes it holds.
 */
#include "console/board_name_text.h"

namespace veldir {

std::string systemFormOf(std::string_view formed) {
  return std::string(formed);
}

std::string boardFormOf(std::string_view systemForm) {
  return std::string(systemForm);
}

}  // namespace veldir
