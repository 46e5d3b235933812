#include <windows.h>

#include "platform/clock.h"

namespace veldir {

// SYSTEMTIME counts months from 1 and days of the week from 0 (Sunday), as CalendarDate does.

namespace {

CalendarDate dateOf(const SYSTEMTIME& local) {
  return {local.wYear, local.wMonth, local.wDay, local.wDayOfWeek};
}

TimeOfDay timeOf(const SYSTEMTIME& local) {
  return {local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10};
}

/// The moment in 100-nanosecond steps, for a difference of two.
long long stepsOf(const SYSTEMTIME& time) {
  FILETIME file;
  SystemTimeToFileTime(&time, &file);
  return static_cast<long long>((static_cast<unsigned long long>(file.dwHighDateTime) << 32) |
                                file.dwLowDateTime);
}

}  // namespace

CalendarDate SystemClock::currentDate() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return dateOf(now);
}

TimeOfDay SystemClock::currentTime() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return timeOf(now);
}

LocalMoment SystemClock::now() const {
  // Universal time read once and turned into local time by the zone's rules for that moment,
  // so the offset is the one the local time was reached by (where that fails, the local time
  // read just after, the offset rounded to the whole minute).
  SYSTEMTIME universal;
  GetSystemTime(&universal);
  SYSTEMTIME local;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) GetLocalTime(&local);
  constexpr long long kStepsAMinute = 600'000'000LL;
  const long long steps = stepsOf(local) - stepsOf(universal);
  const long long minutes =
      (steps >= 0 ? steps + kStepsAMinute / 2 : steps - kStepsAMinute / 2) / kStepsAMinute;
  return {dateOf(local), timeOf(local), static_cast<int>(minutes)};
}

}  // namespace veldir
