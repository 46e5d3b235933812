#pragma once

#include <string_view>

#include "screen/console.h"

namespace veldir {

/// The version of the board software whose data files veldir reads.
inline constexpr std::string_view kBoardVersion = "1.8a";
/// The author's board telephone number, shown in the banner and the usage screen.
inline constexpr std::string_view kAuthorPhone = "(555) 010-1989";

/// Clears the screen and draws rows 1 to 6: the program's name, the author's board, and the list
/// file being written. Leaves the cursor at column 1 of the next row in colour 11.
void showBanner(Console& console, std::string_view listFileName);

}  // namespace veldir
