#include "common/time_of_day.h"

#include "common/caller_state.h"
#include "common/dates.h"

namespace veldir {

double secondsSinceMidnight(const Clock& clock) {
  const TimeOfDay time = clock.currentTime();
  return time.hour * 3600.0 + time.minute * 60.0 + time.second + time.hundredths / 100.0;
}

ClockStamp clockStampNow(const Clock& clock) {
  // The time is read first, then the date.
  const TimeOfDay time = clock.currentTime();
  const std::int32_t day = dayNumber(todayText(clock));
  return {day, time.hour, time.minute, time.second};
}

ClockStamp stampDifference(const ClockStamp& earlier, const ClockStamp& later) {
  ClockStamp d{later.day - earlier.day, later.hour - earlier.hour, later.minute - earlier.minute,
               later.second - earlier.second};
  // One borrow per field, in this order: a field set right by one step may go negative again
  // at the next. The total in seconds is the same either way.
  if (d.hour < 0) {
    d.hour += 24;
    --d.day;
  }
  if (d.minute < 0) {
    d.minute += 60;
    --d.hour;
  }
  if (d.second < 0) {
    d.second += 60;
    --d.minute;
  }
  return d;
}

double stampSeconds(const ClockStamp& difference) {
  return difference.day * 86400.0 + difference.hour * 3600.0 + difference.minute * 60.0 +
         difference.second;
}

double timeLeft(const CallerState& caller, const Clock& clock) {
  const double elapsed = stampSeconds(stampDifference(caller.startStamp, clockStampNow(clock)));
  return caller.allowanceMinutes * 60.0 + caller.addedTime1 + caller.addedTime2 -
         (elapsed + caller.usedTime);
}

}  // namespace veldir
