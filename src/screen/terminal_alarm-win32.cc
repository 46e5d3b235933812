#include <exception>
#include <mutex>

#include "screen/terminal_alarm.h"

namespace veldir {

namespace {

/// The alarm ringFromSignal rings, and the lock that keeps it from going while it is rung: on
/// Windows the caller is an ordinary thread (the console's events), which may take a lock.
std::mutex alarmForSignalsMutex;
ThreadAlarm* alarmForSignals = nullptr;

}  // namespace

ThreadAlarm::ThreadAlarm(std::function<void()> ring) : ring_(std::move(ring)) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::exception&) {
    // No thread to be had (no memory, no more threads): the alarm never rings, and a held
    // frame shows at the next console call or at the final frame.
    stopping_ = true;
  }
  std::lock_guard lock(alarmForSignalsMutex);
  alarmForSignals = this;
}

ThreadAlarm::~ThreadAlarm() {
  {
    std::lock_guard lock(alarmForSignalsMutex);
    if (alarmForSignals == this) alarmForSignals = nullptr;
  }
  stop();
}

void ThreadAlarm::ringFromSignal() noexcept {
  std::lock_guard lock(alarmForSignalsMutex);
  if (alarmForSignals != nullptr) {
    alarmForSignals->rungBySignal_.store(true);
    alarmForSignals->wake();
  }
}

void ThreadAlarm::wake() noexcept {
  // Under the lock, so that the thread is either before its look at the state (and sees the
  // change) or already waiting (and is woken).
  std::lock_guard lock(mutex_);
  wakeUp_.notify_one();
}

void ThreadAlarm::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    bool ringNow = rungBySignal_.exchange(false);
    if (!ringNow && due_ && std::chrono::steady_clock::now() >= *due_) {
      due_.reset();
      ringNow = true;
    }
    if (ringNow) {
      lock.unlock();
      ring_();  // outside the lock: the ring takes the output's lock, which a set may hold
      lock.lock();
    } else if (due_) {
      wakeUp_.wait_until(lock, *due_);
    } else {
      wakeUp_.wait(lock);
    }
  }
}

}  // namespace veldir
