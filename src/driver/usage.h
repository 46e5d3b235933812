#pragma once

#include "screen/console.h"

namespace veldir {

/// Writes the usage screen: two colour banner lines and how to call veldir.
void writeUsageScreen(Console& console);

/// Writes the usage screen and ends the run with exitCode: 1 when veldir was called with no
/// argument.
[[noreturn]] void showUsage(Console& console, int exitCode);

/// Writes "veldir" and the program's version on a line of its own and ends the run with exit
/// code 0.
[[noreturn]] void showVersion(Console& console);

}  // namespace veldir
