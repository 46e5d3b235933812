#pragma once

#include <string>
#include <string_view>

#include "base/short_string.h"

namespace veldir {

/// An argument as the command line holds it: its first 255 characters, a longer one cut. This is
/// what is shown of an argument (the banner, a message, the list file's name inside a JSON list)
/// and what is read of it as text (an option's letter and value); a file is always opened under
/// the argument in full, since a cut name would create or truncate some other file.
inline LineText heldArgument(std::string_view argument) {
  return LineText(argument);
}

/// An argument as a message shows it: heldArgument, in double quotes.
inline std::string quotedArgument(std::string_view argument) {
  // Put together by appends into one string: GCC 12 at -O3 warns of an overlap (-Wrestrict)
  // in the inlined insert that "\"" + std::string(...) makes, where the two cannot overlap.
  const LineText held = heldArgument(argument);
  std::string text;
  text.reserve(held.view().size() + 2);
  text += '"';
  text += held.view();
  text += '"';
  return text;
}

}  // namespace veldir
