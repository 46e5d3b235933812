#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <exception>

#include "screen/terminal_alarm.h"

namespace veldir {

namespace {

/// The alarm ringFromSignal rings.
std::atomic<ThreadAlarm*> alarmForSignals{nullptr};

/// Signals that a fault sends to the thread that made it: left open on the alarm's thread, so
/// that a fault there still runs the program's fatal-signal handler.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

/// A pipe whose ends never block; false when none could be made.
bool openWakePipe(int& readEnd, int& writeEnd) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  for (const int fd : ends) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  readEnd = ends[0];
  writeEnd = ends[1];
  return true;
}

/// Milliseconds from now to due, rounded up so that the wait never ends before it.
int millisecondsUntil(std::chrono::steady_clock::time_point due) {
  const auto left = due - std::chrono::steady_clock::now();
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::clamp<std::int64_t>(milliseconds, 0, 60'000));
}

}  // namespace

ThreadAlarm::ThreadAlarm(std::function<void()> ring) : ring_(std::move(ring)) {
  openWakePipe(wakeRead_, wakeWrite_);
  // The new thread takes the mask in force here.
  sigset_t blocked;
  sigset_t before;
  sigfillset(&blocked);
  for (const int signalNumber : kFaultSignals)
    sigdelset(&blocked, signalNumber);
  pthread_sigmask(SIG_SETMASK, &blocked, &before);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::exception&) {
    // No thread to be had (no memory, no more threads): the alarm never rings, and a held
    // frame shows at the next console call or at the final frame.
    stopping_ = true;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  alarmForSignals.store(this);
}

ThreadAlarm::~ThreadAlarm() {
  ThreadAlarm* self = this;
  alarmForSignals.compare_exchange_strong(self, nullptr);
  stop();
  for (const int fd : {wakeRead_, wakeWrite_}) {
    if (fd >= 0) close(fd);
  }
}

void ThreadAlarm::ringFromSignal() noexcept {
  if (ThreadAlarm* alarm = alarmForSignals.load()) {
    alarm->rungBySignal_.store(true);
    alarm->wake();
  }
}

void ThreadAlarm::wake() noexcept {
  if (wakeWrite_ < 0) return;
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(wakeWrite_, &byte, 1);  // a full pipe is woken already
  errno = savedErrno;
}

void ThreadAlarm::run() {
  for (;;) {
    bool ringNow = false;
    int timeout = -1;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (rungBySignal_.exchange(false)) {
        ringNow = true;
      } else if (due_) {
        timeout = millisecondsUntil(*due_);
        if (timeout == 0) {
          due_.reset();
          ringNow = true;
        }
      }
    }
    if (ringNow) {
      ring_();  // outside the lock: the ring takes the output's lock, which a set may hold
      continue;
    }
    // Without a pipe nothing can wake the thread: it looks again every few milliseconds.
    if (wakeRead_ < 0) timeout = timeout < 0 ? 10 : std::min(timeout, 10);
    struct pollfd ready = {wakeRead_, POLLIN, 0};
    poll(&ready, 1, timeout);
    char drained[64];
    while (wakeRead_ >= 0 && read(wakeRead_, drained, sizeof drained) > 0) {
    }
  }
}

}  // namespace veldir
