/*
 * Checks the formatter on a table of moments and their full expected texts.
 */
#include "common/moment_text.h"

#include <gtest/gtest.h>

namespace veldir {
namespace {

TEST(IsoDateTimeTest, LocalTimeWithItsOffset) {
  // The offset -30 must keep its minus though its hour is 00; 330 splits into 05:30. Year 999 is
  // padded to four digits, and 99 hundredths do not round 18 seconds up.
  const struct {
    LocalMoment moment;
    const char* expected;
  } cases[] = {
      {{{2027, 1, 4, 1}, {7, 52, 18, 99}, 60}, "2027-01-04T07:52:18+01:00"},
      {{{2027, 12, 31, 5}, {23, 59, 59, 0}, 0}, "2027-12-31T23:59:59+00:00"},
      {{{2026, 7, 1, 3}, {0, 0, 0, 0}, 330}, "2026-07-01T00:00:00+05:30"},
      {{{2026, 7, 1, 3}, {9, 5, 3, 0}, -585}, "2026-07-01T09:05:03-09:45"},
      {{{2026, 7, 1, 3}, {9, 5, 3, 0}, -30}, "2026-07-01T09:05:03-00:30"},
      {{{999, 3, 9, 0}, {1, 2, 3, 0}, 840}, "0999-03-09T01:02:03+14:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isoDateTime(c.moment), c.expected);
  }
}

}  // namespace
}  // namespace veldir
