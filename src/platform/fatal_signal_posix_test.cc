#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/fatal_signal.h"
#include "platform/interrupt.h"

namespace veldir {
namespace {

/// Where the cleanups below note that they ran: a pipe the test reads once the child is gone.
int noteFd = -1;

void noteA() noexcept {
  [[maybe_unused]] const ssize_t n = write(noteFd, "a", 1);
}
void noteB() noexcept {
  [[maybe_unused]] const ssize_t n = write(noteFd, "b", 1);
}

/// A pipe for the notes of a child; read() takes what the child wrote.
class Notes {
 public:
  Notes() {
    if (pipe(ends_) == 0) noteFd = ends_[1];
  }
  ~Notes() {
    close(ends_[0]);
    close(ends_[1]);
  }
  std::string read() const {
    close(ends_[1]);
    ends_[1] = -1;
    std::string text;
    char buffer[64];
    ssize_t n;
    while ((n = ::read(ends_[0], buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  mutable int ends_[2] = {-1, -1};
};

TEST(FatalSignalDeathTest, RunsEachCleanupOnceInOrderThenEndsByTheSignal) {
  for (const int signalNumber : {SIGTERM, SIGUSR1, SIGXFSZ, SIGRTMIN}) {
    Notes notes;
    EXPECT_EXIT(
        {
          addFatalSignalCleanup(noteA);
          installFatalSignalHandlers();
          addFatalSignalCleanup(noteB);  // after the install: still runs
          addFatalSignalCleanup(noteA);  // twice: runs once
          raise(signalNumber);
          _exit(0);
        },
        testing::KilledBySignal(signalNumber), "");
    EXPECT_EQ(notes.read(), "ab") << strsignal(signalNumber);
  }
}

TEST(FatalSignalDeathTest, SignalsFoundIgnoredStayIgnored) {
  Notes notes;
  EXPECT_EXIT(
      {
        for (const int signalNumber : {SIGINT, SIGHUP, SIGTERM, SIGQUIT})
          signal(signalNumber, SIG_IGN);
        addFatalSignalCleanup(noteA);
        installFatalSignalHandlers();
        SignalInterrupt interrupt;
        interrupt.install();
        for (const int signalNumber : {SIGINT, SIGHUP, SIGTERM, SIGQUIT})
          raise(signalNumber);
        _exit(interrupt.requested() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(notes.read(), "");
}

}  // namespace
}  // namespace veldir
