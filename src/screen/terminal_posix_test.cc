/*
 * Runs the terminal code against real pseudo-terminals: window size, echo flags, and the bytes and
 * modes left behind when a signal ends the program. The code under test gets the follower side,
 * while the test sets the size and reads output through the leader. Endings by signal happen in a
 * child process, because the parent has to survive to inspect the terminal. The parent keeps both
 * sides open, so the modes and unread output outlive the child.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/fatal_signal.h"
#include "screen/terminal.h"
#include "screen/terminal_alarm.h"

namespace veldir {
namespace {

/// A pseudo-terminal pair: the program's side (follower) and the side a terminal window holds.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY keeps the pair from becoming the test process's controlling terminal.
    leader_ = posix_openpt(O_RDWR | O_NOCTTY);
    // An early return leaves follower_ at -1, which is what ok() reports; the destructor still
    // closes the leader if it was opened.
    if (leader_ < 0 || grantpt(leader_) != 0 || unlockpt(leader_) != 0) return;
    follower_ = open(ptsname(leader_), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (follower_ >= 0) close(follower_);
    if (leader_ >= 0) close(leader_);
  }
  bool ok() const { return follower_ >= 0; }
  int follower() const { return follower_; }
  int leader() const { return leader_; }
  /// What the program has written so far.
  std::string drain() const {
    std::string text;
    const int flags = fcntl(leader_, F_GETFL);
    // Without O_NONBLOCK the last read would wait for more output; with it, an empty queue makes
    // read fail and ends the loop. The old flags are put back afterwards.
    fcntl(leader_, F_SETFL, flags | O_NONBLOCK);
    char buffer[256];
    ssize_t n;
    while ((n = read(leader_, buffer, sizeof buffer)) > 0)
      text.append(buffer, size_t(n));
    fcntl(leader_, F_SETFL, flags);
    return text;
  }
  tcflag_t localModes() const {
    struct termios modes {};
    tcgetattr(follower_, &modes);
    return modes.c_lflag;
  }

 private:
  int leader_ = -1;
  int follower_ = -1;
};

// Tests compare the masked flags with the whole of kEchoes or with 0, so one flag left behind
// fails either way.
constexpr tcflag_t kEchoes = ECHO | ECHOCTL;

TEST(PosixTerminalTest, SizeComesFromTheTerminal) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_TRUE(isTerminal(pty.follower()));
  struct winsize window {};
  window.ws_col = 100;
  window.ws_row = 30;
  ASSERT_EQ(ioctl(pty.leader(), TIOCSWINSZ, &window), 0);
  EXPECT_EQ(PosixTerminal(pty.follower()).size(), (TerminalSize{100, 30}));
  // A terminal that reports 0 by 0 is expected to count as 80 by 25.
  window.ws_col = 0;
  window.ws_row = 0;
  ASSERT_EQ(ioctl(pty.leader(), TIOCSWINSZ, &window), 0);
  EXPECT_EQ(PosixTerminal(pty.follower()).size(), (TerminalSize{80, 25}));
}

TEST(PosixTerminalTest, NotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(isTerminal(fds[1]));
  EXPECT_EQ(PosixTerminal(fds[1]).size(), (TerminalSize{80, 25}));
  close(fds[0]);
  close(fds[1]);
}

TEST(PosixTerminalTest, EchoIsQuietUntilRestored) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  // The flags must start out set, or the check after quietEcho would prove nothing.
  ASSERT_EQ(pty.localModes() & kEchoes, kEchoes);
  PosixTerminal terminal(pty.follower());
  terminal.quietEcho();
  EXPECT_EQ(pty.localModes() & kEchoes, 0u);
  terminal.restoreModes();
  EXPECT_EQ(pty.localModes() & kEchoes, kEchoes);
}

TEST(PosixTerminalTest, SignalRestoreWritesTheLatestBytesUntilModesAreBack) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  PosixTerminal terminal(pty.follower());
  terminal.setSignalRestoreBytes("old", "stop");
  // The second call replaces the first, so only "new" may come out, with neither "old" nor "stop"
  // beside it.
  terminal.setSignalRestoreBytes("new", "stop");
  restoreTerminalAfterSignal();
  EXPECT_EQ(pty.drain(), "new");
  terminal.restoreModes();
  // The first drain emptied the queue, so anything read now could only come from this second call.
  restoreTerminalAfterSignal();
  EXPECT_EQ(pty.drain(), "");
}

void writeToAProtectedPage() {
  // PROT_NONE makes the store below raise SIGSEGV; volatile keeps the compiler from dropping it.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

void readPastTheEndOfAMappedFile() {
  char name[] = "/tmp/veldir-fault-XXXXXX";
  const int fd = mkstemp(name);
  // The open descriptor keeps the file usable, and removing the name now means nothing stays in
  // /tmp when the signal kills the process.
  unlink(name);
  // The mapping itself succeeds; touching a page that lies wholly past the end of the file raises
  // SIGBUS.
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);  // the file is empty
  [[maybe_unused]] const char byte = *static_cast<volatile char*>(page);
}

/// A way the program can be ended by a signal, and the signal.
struct EndingCase {
  const char* name;
  int signalNumber;
  void (*end)();
};

const EndingCase kEndingCases[] = {
    {"SIGTERM", SIGTERM, [] { raise(SIGTERM); }},
    {"SIGHUP", SIGHUP, [] { raise(SIGHUP); }},
    {"abort", SIGABRT, [] { abort(); }},
    {"a write to a protected page", SIGSEGV, writeToAProtectedPage},
    {"a read past the end of a mapped file", SIGBUS, readPastTheEndOfAMappedFile},
    {"a fault on the frame alarm's thread", SIGSEGV,
     [] {
       // The fault comes from the alarm's callback while this thread sleeps. If it never came, the
       // test's _exit(0) would follow and fail the KilledBySignal check.
       ThreadAlarm alarm(writeToAProtectedPage);
       alarm.set(0);
       sleep(10);
     }},
};

TEST(PosixTerminalDeathTest, EveryEndBySignalRestoresTheTerminal) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  for (const EndingCase& c : kEndingCases) {
    SCOPED_TRACE(c.name);
    // The child has to die of the signal itself; a handler that ended it with an exit code would
    // not match.
    EXPECT_EXIT(
        {
          installFatalSignalHandlers();
          PosixTerminal terminal(pty.follower());
          installTerminalSignalHandlers(nullptr);
          terminal.quietEcho();
          terminal.setSignalRestoreBytes("reset", "stop");
          c.end();
          _exit(0);
        },
        testing::KilledBySignal(c.signalNumber), "");
    // One pair serves all cases, so the flags must be back and the output drained before the next
    // case starts.
    EXPECT_EQ(pty.localModes() & kEchoes, kEchoes);
    EXPECT_EQ(pty.drain(), "reset");
  }
}

TEST(PosixTerminalDeathTest, StopSignalsFoundIgnoredStayIgnored) {
  // Signal dispositions belong to the process, so changing them in a child leaves the test
  // runner's own alone.
  EXPECT_EXIT(
      {
        signal(SIGTSTP, SIG_IGN);
        installTerminalSignalHandlers(nullptr);
        struct sigaction backgroundRead {};
        sigaction(SIGTTIN, nullptr, &backgroundRead);
        const bool handled =
            backgroundRead.sa_handler != SIG_DFL && backgroundRead.sa_handler != SIG_IGN;
        _exit(signalIgnored(SIGTSTP) && handled ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

/// Stops the terminal's output as Ctrl-S does; true once a write to it would wait.
bool stopOutput(const PseudoTerminal& pty) {
  // Bytes written to the leader arrive as typed input, and the terminal driver takes this one
  // (XOFF) as the order to hold output.
  const char stop = '\x13';
  if (write(pty.leader(), &stop, 1) != 1) return false;
  // A separate open gives the probe its own O_NONBLOCK; writes through pty.follower() can still
  // block, as the test needs.
  const int probe = open(ptsname(pty.leader()), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  bool stopped = false;
  // Up to 500 tries 10 ms apart give the stop about five seconds to take effect.
  for (int i = 0; i < 500 && !stopped; ++i) {
    stopped = write(probe, "", 1) < 0 && errno == EAGAIN;
    if (!stopped) usleep(10 * 1000);
  }
  close(probe);
  pty.drain();
  return stopped;
}

/// How a child run by endInChild went: the signal that ended it (0 if none), how long it took.
struct ChildEnd {
  int signalNumber = 0;
  double seconds = 0;
};

/// Runs body in a child process, killed after timeoutSeconds (then reported as SIGKILL): a
/// death test that fails, rather than waits for ever, when the child never ends.
ChildEnd endInChild(void (*body)(int), int argument, double timeoutSeconds) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    body(argument);
    // _exit skips the exit handlers and stream flushing the child inherited from the test runner.
    _exit(0);
  }
  int status = 0;
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  while (waitpid(child, &status, WNOHANG) == 0) {
    // The loop goes on after the kill until waitpid has collected the child, so status then holds
    // SIGKILL.
    if (elapsed() > timeoutSeconds) kill(child, SIGKILL);
    usleep(1000);
  }
  return {WIFSIGNALED(status) ? WTERMSIG(status) : 0, elapsed()};
}

TEST(PosixTerminalDeathTest, RestoreNeverWaitsForAStoppedTerminal) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  ASSERT_TRUE(stopOutput(pty));
  const ChildEnd end = endInChild(
      [](int follower) {
        installFatalSignalHandlers();
        PosixTerminal terminal(follower);
        installTerminalSignalHandlers(nullptr);
        terminal.quietEcho();
        terminal.setSignalRestoreBytes("reset", "stop");
        raise(SIGTERM);
      },
      pty.follower(), 5);
  // SIGKILL here would mean the five-second limit ended the child instead.
  EXPECT_EQ(end.signalNumber, SIGTERM);
  EXPECT_LT(end.seconds,
            0.5);  // the handler gives up after 50 ms; the rest is room for a busy machine
  // The modes must come back even though the terminal accepts no output.
  EXPECT_EQ(pty.localModes() & kEchoes, kEchoes);
}

}  // namespace
}  // namespace veldir
