/*
 * Gives the time since std::chrono::steady_clock's epoch as a count of nanoseconds, whatever the
 * clock's own tick.
 */
#include "platform/steady_clock.h"

#include <chrono>

namespace veldir {

std::int64_t SystemSteadyClock::nanoseconds() const {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

}  // namespace veldir
