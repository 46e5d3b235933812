#pragma once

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

}  // namespace veldir
