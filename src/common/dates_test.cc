/*
 * Pins the calendar routines with tables of exact results, malformed dates and out-of-range months
 * included. Routines that need today's date get a FixedClock from clockOn, so no result depends on
 * the day of the run. Two-digit years carry no century, which explains the odd rows: 2024 is
 * stored as 24, counts as 1924 and so has day number 0.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace veldir {
namespace {

FixedClock clockOn(int year, int month, int day) {
  return FixedClock({year, month, day, 0}, {});
}

TEST(PadTwoDigitsTest, MakesTwoCharacters) {
  EXPECT_EQ(padTwoDigits("7").view(), "07");
  EXPECT_EQ(padTwoDigits("124").view(), "24");
  // Length alone decides: the sign counts as a character, so nothing is added.
  EXPECT_EQ(padTwoDigits("-6").view(), "-6");
  EXPECT_EQ(padTwoDigits("").view(), "");
  EXPECT_EQ(padTwoDigits("12").view(), "12");
}

TEST(TodayTextTest, MonthDayTwoDigitYear) {
  struct Case {
    int year, month, day;
    const char* expected;
  };
  // The year part is the year minus 1900, then padded or cut: 2024 gives 124 and "24", 1899 gives
  // -1, already two characters.
  const Case cases[] = {
      {2024, 3, 5, "03/05/24"},
      {2000, 1, 1, "01/01/00"},
      {1999, 12, 31, "12/31/99"},
      {1899, 12, 31, "12/31/-1"},
      // 1100 keeps its first three characters, "110", then its last two.
      {3000, 7, 4, "07/04/10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(todayText(clockOn(c.year, c.month, c.day)).view(), c.expected) << c.year;
  }
}

TEST(CalendarTest, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_TRUE(isLeapYear(1988));
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(1989));
  struct Case {
    int month, year, days, before;
  };
  // March 1988 has 31 + 29 = 60 days before it. Months past 12 add 0, so month 20 still has 366.
  const Case cases[] = {
      {1, 1989, 31, 0},    {2, 1988, 29, 31},  {2, 1989, 28, 31},  {2, 2000, 29, 31},
      {2, 1900, 28, 31},   {3, 1988, 31, 60},  {3, 1989, 31, 59},  {4, 1989, 30, 90},
      {12, 1989, 31, 334}, {13, 1989, 0, 365}, {20, 1988, 0, 366}, {0, 1989, 31, 0},
      {-3, 1989, 31, 0},
  };
  for (const Case& c : cases) {
    const auto month = static_cast<std::int16_t>(c.month);
    const auto year = static_cast<std::int16_t>(c.year);
    EXPECT_EQ(daysInMonth(month, year), c.days) << c.month << "/" << c.year;
    EXPECT_EQ(daysBeforeMonth(month, year), c.before) << c.month << "/" << c.year;
  }
}

TEST(DayNumberTest, DaysSince1985) {
  struct Case {
    const char* date;
    int expected;
  };
  // 02/29/88 is 3 x 365 + 31 + 28 = 1154. Day 0 of month 0 gives 0 + 0 - 1 = -1.
  const Case cases[] = {
      {"01/01/85", 0},    {"01/02/85", 1},    {"01/01/86", 365}, {"02/29/88", 1154},
      {"03/01/88", 1155}, {"12/31/99", 5477}, {"06/15/24", 0},   {"06/15/84", 0},
      {"12/31/84", 0},    {"13/01/85", 365},  {"00/00/85", -1},  {"02-01-85", 31},
      {"01/01", 0},       {"1/1/85", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dayNumber(c.date), c.expected) << c.date;
}

TEST(AgeFromBirthDateTest, TwoDigitYearsWithoutCentury) {
  struct Case {
    int year, month, day;
    const char* birthDate;
    int expected;
  };
  // Two-digit years are subtracted as they stand: 24 - (-6) = 30, 24 - 90 = -66. In 1995, 95 - 75
  // = 20 drops to 19 the day before the birthday.
  const Case cases[] = {
      {2024, 6, 15, "06/15/04", 20},
      {2024, 6, 15, "12/31/04", 20},  // no birthday correction while
                                      // both day numbers are 0
      {2024, 6, 15, "06/15/-6", 30},
      {2024, 6, 15, "06/15/90", -66},
      {1995, 6, 15, "06/16/75", 19},
      {1995, 6, 15, "06/15/75", 20},
      {1995, 6, 15, "01/01/75", 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ageFromBirthDate(c.birthDate, clockOn(c.year, c.month, c.day)), c.expected)
        << c.birthDate << " in " << c.year;
  }
}

}  // namespace
}  // namespace veldir
