#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace veldir::testing {

/// What a run on a pseudo-terminal left: its exit code (or the signal that ended it), every
/// byte the terminal received, the wall time from the start to the end of the process, and the
/// terminal's local modes (c_lflag: ECHO, ECHOCTL, ...) as the program left them.
struct TerminalProcessResult {
  int exitCode = -1;
  int signal = 0;
  std::string output;
  double seconds = 0;
  unsigned long localModes = 0;
};

/// A run on a pseudo-terminal as a test sees it while it goes on.
struct PseudoTerminalRun {
  pid_t child = -1;
  int leader = -1;            // what is written to it is typed on the terminal
  std::string followerName;   // the terminal's own name, to open it and look at its modes
  const std::string& output;  // every byte received so far
  double seconds = 0;         // since the start
};

/// Called on every turn of the reading loop (after each read, at least every 100 ms) until the
/// program ends: a test acts on the run from it, step by step.
using PseudoTerminalWatch = std::function<void(const PseudoTerminalRun&)>;

/// Runs program with the arguments in folder on a fresh pseudo-terminal of columns x rows, its
/// controlling terminal, as standard input, output and error; reads what it writes as fast as
/// it comes, as a terminal window would. Kills it after timeoutSeconds (reported as a signal).
/// The program's environment is the test's, but with TERM=xterm (the terminal takes ECMA-48
/// sequences, whatever the test itself runs on) and no NO_COLOR; then each entry of environment
/// is applied: "NAME=value" sets a variable, "NAME" alone removes it.
TerminalProcessResult runOnPseudoTerminal(const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          const std::string& folder, int columns, int rows,
                                          int timeoutSeconds = 60,
                                          const PseudoTerminalWatch& watch = {},
                                          const std::vector<std::string>& environment = {});

}  // namespace veldir::testing
