#pragma once

#include <string>
#include <vector>

namespace veldir::testing {

/// What a run on a pseudo-terminal left: its exit code (or the signal that ended it), every
/// byte the terminal received, and the wall time from the start to the end of the process.
struct TerminalProcessResult {
  int exitCode = -1;
  int signal = 0;
  std::string output;
  double seconds = 0;
};

/// Runs program with the arguments in folder on a fresh pseudo-terminal of columns x rows, its
/// controlling terminal, as standard input, output and error; reads what it writes as fast as
/// it comes, as a terminal window would. Kills it after timeoutSeconds (reported as a signal).
TerminalProcessResult runOnPseudoTerminal(const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          const std::string& folder, int columns, int rows,
                                          int timeoutSeconds = 60);

}  // namespace veldir::testing
