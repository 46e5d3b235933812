#pragma once

namespace veldir {

/// The real program: builds the platform (terminal or transcript, system clock, the machine's
/// files), runs veldir on the command line and returns its exit code.
int runFromCommandLine(int argc, char** argv);

}  // namespace veldir
