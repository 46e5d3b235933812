/*
 * Checks that a calendar date, its day number and its YYYY-MM-DD text turn into one another
 * without loss, first against fixed values, then over a long run of days. Texts that are no date
 * must be refused, and a reader that keeps state between calls must answer as the stateless
 * parseIsoDate does.
 */
#include "history/history_date.h"

#include <gtest/gtest.h>

namespace veldir {
namespace {

TEST(HistoryDate, DaysAndTextAgree) {
  struct Case {
    const char* text;
    int year, month, day;
    std::int32_t days;
  };
  const Case cases[] = {
      {"1970-01-01", 1970, 1, 1, 0},         {"1969-12-31", 1969, 12, 31, -1},
      {"2000-02-29", 2000, 2, 29, 11016},    {"2000-03-01", 2000, 3, 1, 11017},
      {"2026-12-31", 2026, 12, 31, 20818},   {"2027-01-04", 2027, 1, 4, 20822},
      {"1900-03-01", 1900, 3, 1, -25508},    {"0001-01-01", 1, 1, 1, -719162},
      {"9999-12-31", 9999, 12, 31, 2932896},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(historyDateOf(c.year, c.month, c.day).days, c.days);
    const auto parsed = parseIsoDate(c.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->days, c.days);
    EXPECT_EQ(isoDateText(HistoryDate{c.days}), c.text);
  }
}

TEST(HistoryDate, EveryDayOfFourCenturiesRoundTrips) {
  // The Gregorian calendar repeats after 400 years, 146097 days, so these 150000 days hold a whole
  // cycle, with days on both sides of day 0.
  for (std::int32_t days = -30000; days < 120000; ++days) {
    const std::string text = isoDateText(HistoryDate{days});
    const auto parsed = parseIsoDate(text);
    ASSERT_TRUE(parsed) << text;
    ASSERT_EQ(parsed->days, days) << text;
  }
}

TEST(HistoryDate, TextsThatAreNoDate) {
  // 1900 is no leap year, since 100 divides it and 400 does not. "+202-01-01" is ten bytes long,
  // so its length alone does not give it away.
  for (const char* text : {"", "2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-04-31",
                           "2024-01-00", "2024-1-01", "2024-01-011", "0000-01-01", "2024/01/01",
                           "abcd-ef-gh", " 2024-01-01", "+202-01-01"}) {
    EXPECT_FALSE(parseIsoDate(text)) << '"' << text << '"';
  }
}

TEST(HistoryDate, AReaderKeepingTheLastMonthReadsEachTextAsParseIsoDateDoes) {
  // One after another, as a history's date fields come: the same text, the same month, a day
  // past the month's end, a leap day, a text that is no date, another year.
  const char* texts[] = {"2027-01-03", "2027-01-03", "2027-01-31", "2027-01-32", "2027-01-00",
                         "2027-01-3x", "2027-01-01", "2027-02-28", "2027-02-29", "2027-02-01",
                         "2024-02-29", "2024-02-30", "2024-02-10", "2024-12-31", "2024-12-31 ",
                         "2024-12-3",  "0000-01-01", "0001-01-01", "9999-12-31", "2024-12-31"};
  // Shared by the whole list: a new reader for each text would never use a kept month.
  IsoDateReader reader;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // -1 is 1969-12-31, which no text here names, so a read that returns true without writing the
    // date fails the compare.
    HistoryDate read{-1};
    const bool sound = reader.read(text, read);
    const auto expected = parseIsoDate(text);
    ASSERT_EQ(sound, expected.has_value());
    if (sound) {
      EXPECT_EQ(read, *expected);
    }
  }
}

}  // namespace
}  // namespace veldir
