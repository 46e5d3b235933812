#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace veldir {

struct CallerState;

/// A moment as day number (dayNumber of today), hour, minute and second; also the difference of
/// two moments, whose fields may then be negative.
struct ClockStamp {
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  friend bool operator==(const ClockStamp&, const ClockStamp&) = default;
};

/// hour x 3600 + minute x 60 + second + hundredths / 100 of the clock's time.
double secondsSinceMidnight(const Clock& clock);

/// The present moment (hundredths dropped).
ClockStamp clockStampNow(const Clock& clock);

/// later minus earlier, field by field, then each of the three corrections once, in order.
ClockStamp stampDifference(const ClockStamp& earlier, const ClockStamp& later);

/// The length of a difference in seconds.
double stampSeconds(const ClockStamp& difference);

/// Seconds the caller has left: allowance x 60 + added times - (elapsed since start + used).
double timeLeft(const CallerState& caller, const Clock& clock);

}  // namespace veldir
