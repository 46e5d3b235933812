#pragma once

#include "console/console.h"

namespace veldir {

/// Writes the usage screen (two colour banner lines and how to call veldir) and ends the run
/// with exit code 1.
[[noreturn]] void showUsage(Console& console);

}  // namespace veldir
