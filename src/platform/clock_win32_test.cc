#include "platform/clock.h"

#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

namespace veldir {
namespace {

/// The universal time now turned into local time through the time zone's rules: a second way
/// to the local time to hold the clock against. (The C runtime's localtime is not one: it takes
/// a TZ variable in its own form and reads a POSIX one as universal time.)
SYSTEMTIME zoneLocalTime() {
  SYSTEMTIME universal;
  GetSystemTime(&universal);
  SYSTEMTIME local;
  EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local));
  return local;
}

bool sameDate(const CalendarDate& date, const SYSTEMTIME& local) {
  return date.year == local.wYear && date.month == local.wMonth && date.day == local.wDay;
}

int secondOfDay(const SYSTEMTIME& local) {
  return local.wHour * 3600 + local.wMinute * 60 + local.wSecond;
}

TEST(SystemClockWin32Test, GivesTheLocalDateWithSundayAsDayZero) {
  const SYSTEMTIME before = zoneLocalTime();
  const CalendarDate date = SystemClock().currentDate();
  const SYSTEMTIME after = zoneLocalTime();
  EXPECT_TRUE(sameDate(date, before) || sameDate(date, after))
      << date.year << "-" << date.month << "-" << date.day << " day " << date.dayOfWeek;
  const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                        std::chrono::month{static_cast<unsigned>(date.month)},
                                        std::chrono::day{static_cast<unsigned>(date.day)}};
  ASSERT_TRUE(ymd.ok());
  EXPECT_EQ(static_cast<unsigned>(date.dayOfWeek),
            std::chrono::weekday{std::chrono::sys_days{ymd}}.c_encoding());
}

TEST(SystemClockWin32Test, GivesTheLocalTimeOfDayInRange) {
  const SYSTEMTIME before = zoneLocalTime();
  const TimeOfDay time = SystemClock().currentTime();
  const SYSTEMTIME after = zoneLocalTime();
  const int seconds = time.hour * 3600 + time.minute * 60 + time.second;
  const int from = secondOfDay(before);
  const int to = secondOfDay(after);
  if (to < from) GTEST_SKIP() << "midnight passed during the test";
  EXPECT_GE(seconds, from - 1);
  EXPECT_LE(seconds, to + 1);
  EXPECT_GE(time.hundredths, 0);
  EXPECT_LE(time.hundredths, 99);
}

/// The moment in whole seconds, for a difference of two.
long long secondsOf(const SYSTEMTIME& time) {
  FILETIME file;
  EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
  return static_cast<long long>((static_cast<unsigned long long>(file.dwHighDateTime) << 32) |
                                file.dwLowDateTime) /
         10'000'000LL;
}

TEST(SystemClockWin32Test, GivesTheLocalMomentWithItsOffsetFromUniversalTime) {
  SYSTEMTIME before;
  GetSystemTime(&before);
  const LocalMoment now = SystemClock().now();
  SYSTEMTIME after;
  GetSystemTime(&after);
  EXPECT_EQ(now.utcOffsetMinutes % 15, 0) << now.utcOffsetMinutes;
  EXPECT_LE(now.utcOffsetMinutes, 14 * 60);
  EXPECT_GE(now.utcOffsetMinutes, -12 * 60);
  // The local moment less its offset is the universal time it was read at.
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(now.date.year);
  local.wMonth = static_cast<WORD>(now.date.month);
  local.wDay = static_cast<WORD>(now.date.day);
  local.wHour = static_cast<WORD>(now.time.hour);
  local.wMinute = static_cast<WORD>(now.time.minute);
  local.wSecond = static_cast<WORD>(now.time.second);
  const long long read = secondsOf(local) - now.utcOffsetMinutes * 60LL;
  EXPECT_GE(read, secondsOf(before) - 1);
  EXPECT_LE(read, secondsOf(after) + 1);
}

}  // namespace
}  // namespace veldir
