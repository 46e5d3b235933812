#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace veldir::testing {

/// What a run of a program as a separate process left: its exit code (or the signal that ended
/// it), and what it wrote to standard output and standard error.
struct ProcessResult {
  int exitCode = -1;
  int signal = 0;
  std::string output;
  std::string errors;
};

/// Runs program with the arguments in folder, standard input on /dev/null, standard output and
/// standard error captured through pipes. Kills it after timeoutSeconds (reported as a signal).
/// whileRunning, when given, is called with the child's process id once it has started.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, int timeoutSeconds = 60,
                         const std::function<void(pid_t)>& whileRunning = {});

/// For a run whose prefile is the FIFO fifo (process child): opens its writing end (which waits
/// until veldir opens the prefile), writes a line and the start of another, waits until veldir
/// has taken them and waits in a read for more, sends it signalNumber, and closes the FIFO once
/// the run has ended. False when the FIFO could not be opened or written.
bool signalWhileWaitingOnPrefile(const std::string& fifo, pid_t child, int signalNumber);

/// The veldir binary of this build (the test binaries that run it are told where it is).
inline std::string veldirBinary() {
#ifdef VELDIR_BINARY
  return VELDIR_BINARY;
#else
  return "veldir";
#endif
}

/// The veldir-explain binary of this build.
inline std::string explainBinary() {
#ifdef VELDIR_EXPLAIN_BINARY
  return VELDIR_EXPLAIN_BINARY;
#else
  return "veldir-explain";
#endif
}

}  // namespace veldir::testing
