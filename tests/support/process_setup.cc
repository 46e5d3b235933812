/*
 * Runs a program in a forked child under conditions a test picks, and collects what it leaves. The
 * parent makes the pipes, and a reachable copy if needed, before the fork. The child then arranges
 * descriptors, folder, signals, user, limits and environment, in that order, and starts the
 * program. The parent reads until the captured streams end, kills the child past the deadline, and
 * reaps it last.
 */
#include "support/process_setup.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "support/scratch_directory.h"

namespace veldir::testing {

namespace {

// The monotonic clock is not moved by setting the system's time, so a deadline built on it holds.
double secondsNow() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// In the child: puts standard output in place; false when that fails.
bool setUpOutput(StandardOutput output, int pipeEnd) {
  switch (output) {
    case StandardOutput::kPipe:
    // Set up as kPipe is: the difference was made in the parent, which closed the read end before
    // the fork.
    case StandardOutput::kReaderGone:
      return dup2(pipeEnd, 1) == 1;
    case StandardOutput::kClosed:
      // EBADF means descriptor 1 was closed already, which is the state asked for.
      return close(1) == 0 || errno == EBADF;
    case StandardOutput::kFullDevice: {
      const int full = open("/dev/full", O_WRONLY);
      return full >= 0 && dup2(full, 1) == 1;
    }
  }
  return false;
}

/// Reads what is there from fd into text; clears open at the end of the stream.
void drain(int fd, std::string& text, bool& open) {
  char chunk[65536];
  const ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) {
    text.append(chunk, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    // An interrupted read leaves the stream open for the next round of poll; other errors count as
    // its end, so the reading loop cannot hang on them.
    open = false;
  }
}

/// A copy of a program where another user can run it: the build tree may lie where only its
/// owner can reach (a clone under /root, mode 700), the scratch folder never does.
class ReachableCopy {
 public:
  explicit ReachableCopy(const std::string& program) {
    namespace fs = std::filesystem;
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder_.path(), open);
    path_ = folder_.path(fs::path(program).filename().string());
    fs::copy_file(program, path_);
    // Sets the copy's mode to 0755, whatever the source's was, so that others may run it.
    fs::permissions(path_, open);
  }
  const std::string& path() const { return path_; }

 private:
  ScratchDirectory folder_;
  std::string path_;
};

}  // namespace

void applyEnvironment(const std::vector<std::string>& changes) {
  for (const std::string& change : changes) {
    // Splits at the first "=": "A=b=c" sets A to "b=c", and "A=" sets it to an empty value rather
    // than removing it.
    const std::size_t equals = change.find('=');
    if (equals == std::string::npos) {
      unsetenv(change.c_str());
    } else {
      setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
    }
  }
}

ProcessResult runProcessWith(const ProcessSetup& setup, const std::string& program,
                             const std::vector<std::string>& arguments, const std::string& folder) {
  int out[2];
  int err[2];
  // O_CLOEXEC keeps the pipes' own descriptors out of the program; the copies dup2 makes at 1 and
  // 2 do not inherit the flag and stay open.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // Closed before the fork so that the child inherits no read end either: with one left open,
  // writes would not fail.
  if (setup.output == StandardOutput::kReaderGone) close(out[0]);
  std::vector<char*> argv;
  // The program sees its original name as argv[0], even when the copy is what runs.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Run as another user, the program goes from a copy that user can reach.
  std::unique_ptr<ReachableCopy> copy;
  if (setup.user && geteuid() == 0) copy = std::make_unique<ReachableCopy>(program);
  const std::string& started = copy ? copy->path() : program;

  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(in, 0);
    dup2(err[1], 2);
    // Failures before the program starts come back as exit codes from 123 to 127. _exit leaves
    // without running the exit handlers or flushing the buffers copied from the test process.
    if (!setUpOutput(setup.output, out[1])) _exit(125);
    // Done before the user changes, so the folder is entered with the test's own rights.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // Ignored signals stay ignored across exec, whereas handlers would be reset.
    for (const int signalNumber : setup.ignoredSignals)
      signal(signalNumber, SIG_IGN);
    // Groups go first and the user last: once setuid has given up root, the other two calls would
    // be refused.
    if (setup.user &&
        (setgroups(0, nullptr) != 0 || setgid(*setup.user) != 0 || setuid(*setup.user) != 0)) {
      _exit(124);
    }
    // A limit counts descriptors from 0: none the test process holds may take one of them.
    if (!setup.limits.empty()) close_range(3, ~0U, 0);
    for (const auto& [resource, value] : setup.limits) {
      const struct rlimit limit { value, value };
      if (setrlimit(resource, &limit) != 0) _exit(123);
    }
    applyEnvironment(setup.environment);
    execv(started.c_str(), argv.data());
    _exit(127);
  }
  // Without closing the parent's write ends, the reads below would never reach the end of a
  // stream.
  close(out[1]);
  close(err[1]);
  if (setup.whileRunning) setup.whileRunning(child);
  const bool readOutput = setup.output == StandardOutput::kPipe;
  if (!readOutput && setup.output != StandardOutput::kReaderGone) close(out[0]);
  ProcessResult result;
  bool outOpen = readOutput;
  bool errOpen = true;
  // Counted from after whileRunning returns, so the time that call takes is not charged to the
  // program.
  const double deadline = secondsNow() + setup.timeoutSeconds;
  bool killed = false;
  while (outOpen || errOpen) {
    struct pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {err[0], POLLIN, 0}};
    // Waits at most 100 ms, so the deadline is checked even when the program writes nothing.
    if (poll(fds, 2, 100) > 0) {
      // A pipe whose writers are gone may report POLLHUP alone; drain must still run then to read
      // the end and clear the flag.
      if (outOpen && (fds[0].revents & (POLLIN | POLLHUP)) != 0)
        drain(out[0], result.output, outOpen);
      if (errOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0)
        drain(err[0], result.errors, errOpen);
    }
    if (!killed && secondsNow() > deadline) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  if (readOutput) close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  // One of the two fields changes: a run killed at the deadline keeps exitCode -1 and has signal
  // 9, and a normal exit keeps signal 0.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace veldir::testing
