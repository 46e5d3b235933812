#include "common/access_verdicts.h"

#include <gtest/gtest.h>

#include <string>

#include "common/time_of_day.h"
#include "support/start_up_user.h"

namespace veldir {
namespace {

/// Moments a run may see one after another: other hours, days of the week and minutes since
/// midnight, and a night two years on (the user's age 20, then 22).
const FixedClock kMoments[] = {
    FixedClock({2024, 6, 15, 6}, {13, 45, 30, 25}),
    FixedClock({2024, 6, 14, 5}, {10, 5, 0, 0}),
    FixedClock({2026, 1, 1, 4}, {23, 59, 59, 99}),
};

/// Each condition asked twice at each moment of a clock that moves on, through one
/// AccessVerdicts, gives evaluateAccess's verdict at that moment: a verdict kept while the
/// clock can change it would show here.
TEST(AccessVerdictsTest, GivesEvaluateAccessVerdictAsTheClockMovesOn) {
  const char* const conditions[] = {
      "",   "S50",  "s60", "D30|S99", "GM",        "!FZ",         "U0",   "U1",
      "C1", "B24",  "A21", "a21",     "H13",       "h10",         "!H13", "W6",
      "w5", "Y700", "T0",  "S50&H13", "(S99|A21)", "(S99|H10)GM", "FA",   "!(D99)",
  };
  const UserRecord reference = testing::startUpUser();
  for (const char* condition : conditions) {
    FixedClock clock = kMoments[0];
    CallerState caller;
    caller.startStamp = clockStampNow(clock);
    const AccessContext context{caller, clock};
    AccessVerdicts verdicts(reference, 0, context);
    for (const FixedClock& moment : kMoments) {
      clock = moment;
      const bool expected = evaluateAccess(reference, 0, Text(condition), context);
      EXPECT_EQ(verdicts.holds(condition), expected) << condition;
      EXPECT_EQ(verdicts.holds(condition), expected) << condition << " asked again";
    }
  }
}

}  // namespace
}  // namespace veldir
