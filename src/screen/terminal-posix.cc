#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/fatal_signal.h"
#include "platform/interrupt.h"
#include "screen/terminal.h"

namespace veldir {

namespace {

/// How long a handler keeps trying to write its bytes to a terminal that takes none; the
/// process then goes on without them.
constexpr std::int64_t kSignalWriteNanoseconds = 50'000'000;

/// Bytes for a handler to write, in two slots, the one in use named by current, so that a
/// handler never reads a slot that is being filled.
struct SignalBytes {
  char bytes[2][64] = {};
  volatile sig_atomic_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;

  void set(std::string_view text) {
    const int slot = 1 - current;
    const std::size_t size = std::min(text.size(), sizeof bytes[0]);
    std::memcpy(bytes[slot], text.data(), size);
    length[slot] = static_cast<sig_atomic_t>(size);
    std::atomic_signal_fence(std::memory_order_release);
    current = slot;
  }
};

/// What the signal handlers need to put the terminal back and to ask for a redraw. A signal
/// handler can reach nothing but globals, so this is one.
struct SignalRestore {
  volatile sig_atomic_t fd = -1;
  volatile sig_atomic_t writeFd = -1;  // the terminal opened again, non-blocking
  volatile sig_atomic_t haveModes = 0;
  struct termios modes {};  // as quietEcho found them
  struct termios quiet {};  // as quietEcho set them
  SignalBytes onEnd;
  SignalBytes onStop;
  volatile sig_atomic_t redraw = 0;
  std::atomic<RedrawWake> wake{nullptr};
};

SignalRestore signalRestore;
/// The handler of the stop signals, put back after each stop.
struct sigaction stopAction {};

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

/// False for a job in the background of its controlling terminal: a change of modes would stop
/// it (SIGTTOU). A terminal that is not the controlling one has no foreground to ask about.
bool inForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

std::int64_t monotonicNanoseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

/// Writes the slot in use to the non-blocking descriptor, waiting a little while the terminal
/// takes nothing (another thread in the middle of a write), never longer than
/// kSignalWriteNanoseconds. Async-signal-safe.
void writeSignalBytes(const SignalBytes& from) {
  const int fd = signalRestore.writeFd;
  if (fd < 0) return;
  const int slot = from.current;
  std::atomic_signal_fence(std::memory_order_acquire);
  const char* next = from.bytes[slot];
  auto left = static_cast<std::size_t>(from.length[slot]);
  const std::int64_t deadline = monotonicNanoseconds() + kSignalWriteNanoseconds;
  while (left > 0) {
    const ssize_t n = write(fd, next, left);
    if (n > 0) {
      next += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN && monotonicNanoseconds() < deadline) {
      const struct timespec pause = {0, 2'000'000};
      nanosleep(&pause, nullptr);
    } else {
      return;
    }
  }
}

/// The modes the terminal had, when the program has set its own and may change them now.
void putBackModes() {
  const int fd = signalRestore.fd;
  if (fd >= 0 && signalRestore.haveModes != 0 && inForeground(fd))
    tcsetattr(fd, TCSANOW, &signalRestore.modes);
}

void requestRedraw() {
  signalRestore.redraw = 1;
  if (const RedrawWake wake = signalRestore.wake.load()) wake();
}

/// After a stop: the quiet modes again (unless the job now runs in the background, where the
/// terminal is the shell's), and the whole frame.
void continued() {
  const int fd = signalRestore.fd;
  if (fd >= 0 && signalRestore.haveModes != 0 && inForeground(fd))
    tcsetattr(fd, TCSANOW, &signalRestore.quiet);
  requestRedraw();
}

extern "C" void onStopSignal(int signalNumber) {
  const int savedErrno = errno;
  // SIGTTIN and SIGTTOU come to a job in the background: the terminal is not its to touch.
  const int fd = signalRestore.fd;
  if (fd >= 0 && signalRestore.haveModes != 0 && inForeground(fd)) {
    putBackModes();
    writeSignalBytes(signalRestore.onStop);
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  // Stops here, until SIGCONT; in an orphaned process group the stop is dropped and this
  // returns at once, so the terminal is taken back just the same.
  raise(signalNumber);
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  sigaction(signalNumber, &stopAction, nullptr);
  continued();
  errno = savedErrno;
}

extern "C" void onContinueSignal(int) {
  const int savedErrno = errno;
  continued();  // also after a SIGSTOP, which no handler sees
  errno = savedErrno;
}

/// SIGINT's hook: where the terminal's output was stopped with Ctrl-S (flow control, IXON), it
/// goes on, as the terminal itself lets it go on when Ctrl-C is typed there. The run then ends
/// as for a typed Ctrl-C: the frame that waited for the terminal goes out, then "^C" and the
/// last frame. tcflow cannot do it (it only undoes its own stop): the terminal's driver lets
/// output stopped by Ctrl-S go on when flow control is turned off, so it is turned off and at
/// once on again. Async-signal-safe (tcgetattr, tcsetattr).
void resumeHeldOutput() noexcept {
  const int savedErrno = errno;
  const int fd = signalRestore.fd;
  struct termios modes {};
  if (fd >= 0 && inForeground(fd) && tcgetattr(fd, &modes) == 0 && (modes.c_iflag & IXON) != 0) {
    struct termios withoutFlowControl = modes;
    withoutFlowControl.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(fd, TCSANOW, &withoutFlowControl);
    tcsetattr(fd, TCSANOW, &modes);
  }
  errno = savedErrno;
}

extern "C" void onResizeSignal(int) {
  const int savedErrno = errno;
  requestRedraw();
  errno = savedErrno;
}

/// The signals whose handlers change the modes, blocked while the program changes them.
sigset_t modeSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : kStopSignals)
    sigaddset(&set, signalNumber);
  sigaddset(&set, SIGCONT);
  return set;
}

}  // namespace

PosixTerminal::PosixTerminal(int fd) : fd_(fd) {
  signalRestore.fd = fd;
  char name[256];
  if (ttyname_r(fd, name, sizeof name) == 0)
    signalRestore.writeFd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

PosixTerminal::~PosixTerminal() {
  signalRestore.fd = -1;
  const int writeFd = signalRestore.writeFd;
  signalRestore.writeFd = -1;
  if (writeFd >= 0) close(writeFd);
}

TerminalSize PosixTerminal::size() {
  struct winsize window {};
  if (ioctl(fd_, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
    return {};
  }
  return {window.ws_col, window.ws_row};
}

std::int64_t PosixTerminal::nowMilliseconds() {
  return monotonicNanoseconds() / 1'000'000;
}

void PosixTerminal::quietEcho() {
  struct termios modes {};
  if (!inForeground(fd_) || tcgetattr(fd_, &modes) != 0) return;
  const sigset_t blocked = modeSignals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  signalRestore.modes = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL);
  signalRestore.quiet = modes;
  std::atomic_signal_fence(std::memory_order_release);
  signalRestore.haveModes = 1;
  tcsetattr(fd_, TCSANOW, &modes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void PosixTerminal::restoreModes() {
  const sigset_t blocked = modeSignals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  putBackModes();
  signalRestore.haveModes = 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  setSignalRestoreBytes("", "");
}

void PosixTerminal::setSignalRestoreBytes(std::string_view onEnd, std::string_view onStop) {
  signalRestore.onEnd.set(onEnd);
  signalRestore.onStop.set(onStop);
}

bool PosixTerminal::takeRedrawRequest() {
  if (signalRestore.redraw == 0) return false;
  signalRestore.redraw = 0;
  return true;
}

bool isTerminal(int fd) {
  return isatty(fd) == 1;
}

void installTerminalSignalHandlers(RedrawWake wake) {
  addFatalSignalCleanup(restoreTerminalAfterSignal);
  signalRestore.wake.store(wake);
  SignalInterrupt::setRequestHook(resumeHeldOutput);

  stopAction.sa_handler = onStopSignal;
  stopAction.sa_mask = modeSignals();
  sigaddset(&stopAction.sa_mask, SIGWINCH);
  stopAction.sa_flags = SA_RESTART;
  for (const int signalNumber : kStopSignals) {
    if (!signalIgnored(signalNumber)) sigaction(signalNumber, &stopAction, nullptr);
  }
  struct sigaction action {};
  action.sa_mask = stopAction.sa_mask;
  action.sa_flags = SA_RESTART;
  action.sa_handler = onContinueSignal;
  sigaction(SIGCONT, &action, nullptr);
  action.sa_handler = onResizeSignal;
  sigaction(SIGWINCH, &action, nullptr);
}

void restoreTerminalAfterSignal() noexcept {
  putBackModes();
  writeSignalBytes(signalRestore.onEnd);
}

}  // namespace veldir
