#pragma once

#include <string>
#include <vector>

#include "listing/run.h"
#include "platform/byte_sink.h"

namespace veldir {

/// Runs veldir on a platform: start-up, banner, scan, the final cursor. Every way a run ends
/// early is caught here and reported (the fatal report, the runtime failure report, "^C"); a
/// report that cannot go to the screen because standard output has failed goes to errors.
/// Returns the exit code. The whole program runs through this, in tests as in the real binary.
int runProgram(const std::vector<std::string>& arguments, Platform platform, ByteSink& errors);

}  // namespace veldir
