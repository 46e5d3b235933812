#include "screen/terminal_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace veldir {
namespace {

/// An interrupt another thread may raise.
class ThreadInterrupt final : public Interrupt {
 public:
  void request() { requested_.store(true); }
  bool requested() const override { return requested_.load(); }
  void clear() override { requested_.store(false); }

 private:
  std::atomic<bool> requested_{false};
};

/// A pseudo-terminal: the test reads what reaches it from the leader side.
struct PseudoTerminal {
  PseudoTerminal() {
    leader = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (leader < 0 || grantpt(leader) != 0 || unlockpt(leader) != 0 ||
        ptsname_r(leader, name, sizeof name) != 0) {
      return;
    }
    follower = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminal() {
    if (follower >= 0) close(follower);
    if (leader >= 0) close(leader);
  }
  /// What has reached the leader side within a moment.
  std::string received() const {
    std::string bytes;
    char buffer[4096];
    struct pollfd ready = {leader, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0) {
      const ssize_t n = read(leader, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  int leader = -1;
  int follower = -1;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(TerminalSink, ATerminalThatTakesTheBytesGetsThemAllInterruptOrNot) {
  PseudoTerminal pty;
  ASSERT_GE(pty.follower, 0);
  ThreadInterrupt interrupt;
  TerminalSink sink(pty.follower, interrupt);
  EXPECT_EQ(sink.write("frame"), 0);
  interrupt.request();
  EXPECT_EQ(sink.write(" ^C"), 0);
  EXPECT_EQ(pty.received(), "frame ^C");
}

TEST(TerminalSink, ATerminalThatTakesNothingIsWaitedForOnlyUntilTheInterrupt) {
  PseudoTerminal pty;
  ASSERT_GE(pty.follower, 0);
  ASSERT_EQ(tcflow(pty.follower, TCOOFF), 0);  // nothing is taken until TCOON
  ThreadInterrupt interrupt;
  TerminalSink sink(pty.follower, interrupt);

  // Waits for the terminal until the interrupt, then a moment more, then leaves the rest out.
  const auto start = std::chrono::steady_clock::now();
  std::thread raiser([&interrupt] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    interrupt.request();
  });
  const int held = sink.write("a frame the terminal holds");
  const double waited = secondsSince(start);
  raiser.join();
  EXPECT_EQ(held, kBytesLeftOut);
  EXPECT_GE(waited, 0.3 + TerminalSink::kPatienceMilliseconds / 1000.0 - 0.02);
  EXPECT_LT(waited, 1.5);

  // From then on each write waits only a short while, the interrupt cleared or not ("^C").
  interrupt.clear();
  const auto next = std::chrono::steady_clock::now();
  EXPECT_EQ(sink.write("^C"), kBytesLeftOut);
  EXPECT_LT(secondsSince(next), 0.5);

  // A terminal that takes bytes again gets them.
  ASSERT_EQ(tcflow(pty.follower, TCOON), 0);
  EXPECT_EQ(sink.write("last frame"), 0);
  EXPECT_EQ(pty.received(), "last frame");
}

}  // namespace
}  // namespace veldir
