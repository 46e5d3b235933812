#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "console/list_file_cleanup.h"
#include "console/terminal.h"

namespace veldir {

namespace {

/// What the SIGTERM and SIGHUP handlers need to put the terminal back. A signal handler can
/// reach nothing but globals, so this is one; the restore bytes sit in two slots, the one in
/// use named by current, so that a handler never reads a slot that is being filled.
struct SignalRestore {
  volatile sig_atomic_t fd = -1;
  volatile sig_atomic_t haveModes = 0;
  struct termios modes {};
  char bytes[2][64] = {};
  volatile sig_atomic_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
};

SignalRestore signalRestore;

/// False for a job in the background of its controlling terminal: a change of modes would stop
/// it (SIGTTOU). A terminal that is not the controlling one has no foreground to ask about.
bool inForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

extern "C" void onTerminalSignal(int signalNumber) {
  restoreTerminalAfterSignal();
  removeUnfinishedListFile();
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
  raise(signalNumber);  // blocked until this handler returns, then ends the process
}

}  // namespace

PosixTerminal::PosixTerminal(int fd) : fd_(fd) {
  signalRestore.fd = fd;
}

TerminalSize PosixTerminal::size() {
  struct winsize window {};
  if (ioctl(fd_, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
    return {};
  }
  return {window.ws_col, window.ws_row};
}

std::int64_t PosixTerminal::nowMilliseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

void PosixTerminal::quietEcho() {
  struct termios modes {};
  if (!inForeground(fd_) || tcgetattr(fd_, &modes) != 0) return;
  signalRestore.modes = modes;
  std::atomic_signal_fence(std::memory_order_release);
  signalRestore.haveModes = 1;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL);
  tcsetattr(fd_, TCSANOW, &modes);
}

void PosixTerminal::restoreModes() {
  if (signalRestore.haveModes != 0 && inForeground(fd_))
    tcsetattr(fd_, TCSANOW, &signalRestore.modes);
  signalRestore.haveModes = 0;
  setSignalRestoreBytes("");
}

void PosixTerminal::setSignalRestoreBytes(std::string_view bytes) {
  const int slot = 1 - signalRestore.current;
  const std::size_t length = std::min(bytes.size(), sizeof signalRestore.bytes[0]);
  std::memcpy(signalRestore.bytes[slot], bytes.data(), length);
  signalRestore.length[slot] = static_cast<sig_atomic_t>(length);
  std::atomic_signal_fence(std::memory_order_release);
  signalRestore.current = slot;
}

bool isTerminal(int fd) {
  return isatty(fd) == 1;
}

void installTerminalSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onTerminalSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

void restoreTerminalAfterSignal() {
  const int fd = signalRestore.fd;
  if (fd < 0) return;
  const int slot = signalRestore.current;
  std::atomic_signal_fence(std::memory_order_acquire);
  if (signalRestore.haveModes != 0 && inForeground(fd))
    tcsetattr(fd, TCSANOW, &signalRestore.modes);
  const char* next = signalRestore.bytes[slot];
  auto left = static_cast<std::size_t>(signalRestore.length[slot]);
  while (left > 0) {
    const ssize_t n = write(fd, next, left);
    if (n <= 0) break;
    next += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace veldir
