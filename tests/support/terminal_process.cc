#include "support/terminal_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "support/process_setup.h"

namespace veldir::testing {

namespace {

/// The leader side of a new pseudo-terminal of the given size, and the follower's name.
int openLeader(int columns, int rows, std::string& followerName) {
  const int leader = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (leader < 0 || grantpt(leader) != 0 || unlockpt(leader) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  followerName = ptsname(leader);
  struct winsize window {};
  window.ws_col = static_cast<unsigned short>(columns);
  window.ws_row = static_cast<unsigned short>(rows);
  ioctl(leader, TIOCSWINSZ, &window);
  return leader;
}

/// In the child: a session of its own with the follower as its controlling terminal on 0, 1
/// and 2, no core dumps, the environment set; then the program. Never returns.
[[noreturn]] void startOnFollower(const std::string& followerName, const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const std::string& folder,
                                  const std::vector<std::string>& environment) {
  setsid();
  const int follower = open(followerName.c_str(), O_RDWR);
  if (follower < 0) _exit(126);
  ioctl(follower, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd)
    dup2(follower, fd);
  if (follower > 2) close(follower);
  if (chdir(folder.c_str()) != 0) _exit(126);
  // A test may end the program by a signal that dumps core: no core file in its folder.
  const struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  applyEnvironment({"TERM=xterm", "NO_COLOR"});
  applyEnvironment(environment);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

TerminalProcessResult runOnPseudoTerminal(const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          const std::string& folder, int columns, int rows,
                                          int timeoutSeconds, const PseudoTerminalWatch& watch,
                                          const std::vector<std::string>& environment) {
  std::string followerName;
  const int leader = openLeader(columns, rows, followerName);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(timeoutSeconds);
  const pid_t child = fork();
  if (child == 0) startOnFollower(followerName, program, arguments, folder, environment);

  TerminalProcessResult result;
  bool killed = false;
  bool reaped = false;
  int status = 0;
  char chunk[65536];
  for (;;) {
    struct pollfd ready = {leader, POLLIN, 0};
    if (poll(&ready, 1, 100) > 0) {
      const ssize_t n = read(leader, chunk, sizeof chunk);
      if (n > 0) {
        result.output.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;  // EIO: every descriptor of the follower is closed
      }
    } else if (waitpid(child, &status, WNOHANG) == child) {
      reaped = true;  // nothing left to read, and a test holds the follower open
      break;
    }
    if (watch) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      watch(PseudoTerminalRun{child, leader, followerName, result.output, seconds});
    }
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  while (!reaped && waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  struct termios modes {};
  if (tcgetattr(leader, &modes) == 0) result.localModes = modes.c_lflag;  // the follower's
  close(leader);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace veldir::testing
