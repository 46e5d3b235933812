/*
 * Pins the clock arithmetic with fixed clocks, from single readings up to the time a caller has
 * left. timeLeft builds on the stamp functions, so a changed borrow rule in stampDifference or a
 * changed day number shows up there too.
 */
#include "common/time_of_day.h"

#include <gtest/gtest.h>

#include "common/caller_state.h"
#include "common/dates.h"
#include "platform/clock.h"

namespace veldir {
namespace {

TEST(SecondsSinceMidnightTest, WithHundredths) {
  EXPECT_DOUBLE_EQ(secondsSinceMidnight(FixedClock({}, {13, 45, 30, 25})), 49530.25);
  EXPECT_DOUBLE_EQ(secondsSinceMidnight(FixedClock({}, {0, 0, 0, 0})), 0.0);
  EXPECT_DOUBLE_EQ(secondsSinceMidnight(FixedClock({}, {23, 59, 59, 99})), 86399.99);
}

TEST(ClockStampNowTest, DayNumberAndTimeWithoutHundredths) {
  EXPECT_EQ(clockStampNow(FixedClock({1995, 6, 15, 4}, {10, 20, 30, 99})),
            (ClockStamp{dayNumber("06/15/95"), 10, 20, 30}));
  // The year 24 counts as 1924, before 1985, so the day number is 0.
  EXPECT_EQ(clockStampNow(FixedClock({2024, 6, 15, 6}, {1, 2, 3, 4})), (ClockStamp{0, 1, 2, 3}));
}

TEST(StampDifferenceTest, EachCorrectionOnceInOrder) {
  struct Case {
    ClockStamp earlier, later, difference;
    double seconds;
  };
  // In the first row the second borrows after the minute was checked, so the minute stays -1; -60
  // + 40 still makes -20.
  const Case cases[] = {
      {{5, 10, 0, 30}, {5, 10, 0, 10}, {0, 0, -1, 40}, -20},
      {{0, 23, 59, 50}, {0, 0, 0, 10}, {-1, 0, 0, 20}, -86380},
      {{3, 8, 0, 0}, {3, 9, 30, 15}, {0, 1, 30, 15}, 5415},
      // The hour is set right first, then the minute borrows from it and makes it negative.
      {{0, 10, 30, 0}, {0, 10, 20, 0}, {0, -1, 50, 0}, -600},
      {{0, 10, 30, 30}, {1, 9, 20, 10}, {0, 22, 49, 40}, 82180},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stampDifference(c.earlier, c.later), c.difference);
    EXPECT_DOUBLE_EQ(stampSeconds(c.difference), c.seconds);
  }
}

TEST(TimeLeftTest, AllowancePlusAddedMinusElapsedAndUsed) {
  const FixedClock clock({1995, 6, 15, 4}, {10, 1, 30, 0});
  CallerState caller;
  caller.startStamp = {dayNumber("06/15/95"), 10, 0, 0};
  caller.allowanceMinutes = 60;
  // 60 minutes are 3600 seconds, less the 90 elapsed since 10:00:00.
  EXPECT_DOUBLE_EQ(timeLeft(caller, clock), 3510);
  caller.addedTime1 = 10.5;
  caller.addedTime2 = 20;
  caller.usedTime = 100;
  EXPECT_DOUBLE_EQ(timeLeft(caller, clock), 3510 + 10.5 + 20 - 100);
  caller = CallerState{};
  // The start must be set again after the reset: a default stamp has day 0, and the days since
  // 1985 would count as elapsed.
  caller.startStamp = clockStampNow(clock);
  EXPECT_DOUBLE_EQ(timeLeft(caller, clock), 0);
}

TEST(TimeLeftTest, MidnightWithinADayNumberOfZeroGivesNearlyADay) {
  CallerState caller;
  caller.startStamp = {0, 23, 59, 50};
  // Both days are 0, so the elapsed time comes out as -86380, and subtracting it from an allowance
  // of 0 gives +86380.
  EXPECT_DOUBLE_EQ(timeLeft(caller, FixedClock({2024, 6, 16, 0}, {0, 0, 10, 0})), 86380);
}

}  // namespace
}  // namespace veldir
