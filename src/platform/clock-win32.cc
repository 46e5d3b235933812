#include <windows.h>

#include "platform/clock.h"

namespace veldir {

// SYSTEMTIME counts months from 1 and days of the week from 0 (Sunday), as CalendarDate does.

CalendarDate SystemClock::currentDate() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wDayOfWeek};
}

TimeOfDay SystemClock::currentTime() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

}  // namespace veldir
