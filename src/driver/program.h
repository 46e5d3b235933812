#pragma once

#include <string>
#include <vector>

#include "listing/run.h"
#include "platform/byte_sink.h"

namespace veldir {

/// Runs veldir on a platform, the whole program, in tests as in the real binary: the stages
/// (start-up, banner, scan, the final cursor) in the run context's lifetime, then what is said
/// after them. Every way a run ends early is caught and reported (the fatal report, the runtime
/// failure report, "^C"); a report that cannot go to the screen because standard output has
/// failed goes to errors, and so do the command line's slips, the bases passed over and the
/// commit point's lines. Out of memory after the stages is reported on errors. Returns the exit
/// code.
int runProgram(const std::vector<std::string>& arguments, Platform platform, ByteSink& errors);

}  // namespace veldir
