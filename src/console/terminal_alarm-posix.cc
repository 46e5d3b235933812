#include <signal.h>

#include <exception>

#include "console/terminal_alarm.h"

namespace veldir {

void ThreadAlarm::set(std::int64_t milliseconds) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  if (!thread_.joinable()) {
    // The new thread takes the mask in force here: every signal blocked.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::exception&) {
      // No thread to be had (no memory, no more threads): the alarm never rings, and a held
      // frame shows at the next console call or at the final frame.
      stopping_ = true;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  changed_.notify_one();
}

void ThreadAlarm::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
}

void ThreadAlarm::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!due_) {
      changed_.wait(lock);
    } else if (std::chrono::steady_clock::now() < *due_) {
      changed_.wait_until(lock, *due_);
    } else {
      due_.reset();
      lock.unlock();  // the ring takes the output's lock, which a set may hold
      ring_();
      lock.lock();
    }
  }
}

}  // namespace veldir
