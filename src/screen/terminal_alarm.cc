#include "screen/terminal_alarm.h"

namespace veldir {

// What both systems' alarms do alike; each half (terminal_alarm-posix.cc, -win32.cc) has the
// thread, its wake-up and ringFromSignal.

void ThreadAlarm::set(std::int64_t milliseconds) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  }
  wake();
}

void ThreadAlarm::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
}

}  // namespace veldir
