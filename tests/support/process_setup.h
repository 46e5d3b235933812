#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/program_process.h"

namespace veldir::testing {

/// Where a program's standard output goes in runProcessWith.
enum class StandardOutput {
  kPipe,        // a pipe the test reads (as runProcess does)
  kClosed,      // descriptor 1 closed
  kFullDevice,  // /dev/full: every write fails with ENOSPC
  kReaderGone,  // a pipe whose read end is closed before the program starts
};

/// How runProcessWith starts the program.
struct ProcessSetup {
  StandardOutput output = StandardOutput::kPipe;
  /// Runs the program under this user and group id (when the test runs as root), so that
  /// file permissions apply to it; it runs from a copy in a scratch folder, which that user can
  /// reach wherever the build tree lies.
  std::optional<uid_t> user{};
  int timeoutSeconds = 60;
  /// Resource limits (RLIMIT_NOFILE, RLIMIT_AS, ...) set in the child before it starts the
  /// program, soft and hard alike. With any limit, no descriptor above 2 reaches the program.
  std::vector<std::pair<int, rlim_t>> limits{};
  /// Signals the program starts with ignored, as a script's background job or nohup starts it.
  std::vector<int> ignoredSignals{};
  /// Called with the child's process id once it has started, before its output is read.
  std::function<void(pid_t)> whileRunning{};
  /// Changes to the test's environment for the program (see applyEnvironment).
  std::vector<std::string> environment{};
};

/// Changes this process's environment: each "NAME=value" sets a variable, each "NAME" alone
/// removes it. For a child between fork and exec.
void applyEnvironment(const std::vector<std::string>& changes);

/// Runs program with the arguments in folder as runProcess does (standard input on /dev/null,
/// standard error captured, killed after the timeout), with standard output set up as asked.
/// result.output holds what reached a kPipe output and is empty otherwise.
ProcessResult runProcessWith(const ProcessSetup& setup, const std::string& program,
                             const std::vector<std::string>& arguments, const std::string& folder);

/// The user id of "nobody", under which runs that need file permissions to apply go when the
/// tests run as root.
inline constexpr uid_t kNobody = 65534;

}  // namespace veldir::testing
