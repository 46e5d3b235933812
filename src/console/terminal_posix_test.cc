/*
 * Runs the real terminal class on a pseudo-terminal: the program's calls go to the follower side,
 * while the leader side sets the window size and reads back what was written. The data the signal
 * handlers use is shared by the whole process, and constructing a PosixTerminal points it at that
 * object's descriptor. The termination case runs in a child process because the handler ends the
 * process it runs in.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "console/terminal.h"

namespace veldir {
namespace {

/// A pseudo-terminal pair: the program's side (follower) and the side a terminal window holds.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY keeps the pair from becoming the controlling terminal, so the foreground check
    // finds no group to compare and lets the modes change.
    leader_ = posix_openpt(O_RDWR | O_NOCTTY);
    // An early return leaves follower_ at -1, which ok reports; the destructor still closes a
    // leader that was opened.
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
    // Without O_NONBLOCK the read would wait for more output once everything written had been
    // taken, instead of failing and ending the loop.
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
  // A size of zero counts as one the terminal does not say, so the defaults apply.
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
  // A new pair must start with both echo flags on, or the checks below would prove nothing.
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
  terminal.setSignalRestoreBytes("old");
  // The second set fills the slot that the first left unused, so this also checks that the switch
  // of slots takes effect.
  terminal.setSignalRestoreBytes("new");
  restoreTerminalAfterSignal();
  EXPECT_EQ(pty.drain(), "new");
  // quietEcho never ran here, so this call changes no modes and only empties the restore bytes.
  terminal.restoreModes();
  restoreTerminalAfterSignal();
  EXPECT_EQ(pty.drain(), "");
}

TEST(PosixTerminalDeathTest, TerminationSignalRestoresTheTerminal) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    // The _exit(0) is reached only if the signal fails to end the child, and KilledBySignal then
    // rejects that exit.
    EXPECT_EXIT(
        {
          PosixTerminal terminal(pty.follower());
          terminal.quietEcho();
          terminal.setSignalRestoreBytes("reset");
          installTerminalSignalHandlers();
          raise(signalNumber);
          _exit(0);
        },
        testing::KilledBySignal(signalNumber), "");
    // The child worked on the same terminal, so its restored modes and written bytes can be
    // checked from here.
    EXPECT_EQ(pty.localModes() & kEchoes, kEchoes);
    EXPECT_EQ(pty.drain(), "reset");
  }
}

}  // namespace
}  // namespace veldir
