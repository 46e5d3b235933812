/*
 * Runs chooseHistory over tables of command lines: those refused, with the exact line for standard
 * error, those taken, with the values read, and those that ask for nothing. Each table row begins
 * with the list file's place, since the function skips the first argument whatever it holds.
 */
#include "driver/history_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veldir {
namespace {

// The values around the limits are here: 3651 is one past the most days, an empty value has no
// digit, and a sign, a point or a space is no digit. The value of twenty digits must be refused
// before it is added up, as it would not fit an int.
TEST(HistoryOptions, RefusedCommandLines) {
  const struct {
    std::vector<std::string> arguments;
    std::string refusal;
  } cases[] = {
      {{"L.TXT", "--new=7"},
       "veldir: --new=DAYS needs --history=FILE, the file that tells which files are new"},
      {{"--history=h.txt", "--new=7"},  // the first argument is the list file
       "veldir: --new=DAYS needs --history=FILE, the file that tells which files are new"},
      {{"L.TXT", "--history=h.txt", "--new="},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"\""},
      {{"L.TXT", "--history=h.txt", "--new=3651"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"3651\""},
      {{"L.TXT", "--new=-1", "--history=h.txt"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"-1\""},
      {{"L.TXT", "--history=h.txt", "--new=+7"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"+7\""},
      {{"L.TXT", "--history=h.txt", "--new=7.5"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"7.5\""},
      {{"L.TXT", "--history=h.txt", "--new= 7"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \" 7\""},
      {{"L.TXT", "--history=h.txt", "--new=99999999999999999999"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not "
       "\"99999999999999999999\""},
      {{"L.TXT", "--history=h.txt", "--new=week"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"week\""},
      {{"L.TXT", "--new=7", "--new=3", "--history=h.txt"},
       "veldir: give at most one --new=DAYS (here 7 and 3)"},
      {{"L.TXT", "--history="}, "veldir: --history=FILE names no file"},
      {{"L.TXT", "--history=a", "--history=b"},
       "veldir: give at most one --history=FILE (here \"a\" and \"b\")"},
  };
  // The refusal is compared whole, so a change of wording in chooseHistory must be made here too.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(chooseHistory(c.arguments).refusal, c.refusal);
  }
}

// Covers what may look doubtful and is still taken: the same option given twice with one value,
// --new before --history, the limits 0 and 3650 themselves, and leading zeros, where "007" is read
// as 7.
TEST(HistoryOptions, TakenCommandLines) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> historyFile;
    std::optional<int> newDays;
  } cases[] = {
      {{"L.TXT", "--history=h.txt"}, "h.txt", std::nullopt},
      {{"L.TXT", "--history=h.txt", "--new=0", "--new=0000", "--history=h.txt"}, "h.txt", 0},
      {{"L.TXT", "--new=3650", "--history=/srv/bbs/h"}, "/srv/bbs/h", 3650},
      {{"L.TXT", "-s30", "--history=h.txt", "--new=007", "--html"}, "h.txt", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const HistoryChoice choice = chooseHistory(c.arguments);
    EXPECT_EQ(choice.refusal, "");
    EXPECT_EQ(choice.historyFile, c.historyFile);
    EXPECT_EQ(choice.newDays, c.newDays);
  }
}

// An option in the list file's place is a file name, so a lone --new=7 is not even refused for
// want of --history. The last row holds near misses: upper case, no "=", one dash instead of two,
// and a longer word.
TEST(HistoryOptions, CommandLinesWithoutThemAskForNothing) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"L.TXT"},
           {"--new=7"},
           {"--history=h.txt"},
           {"L.TXT", "--HISTORY=h.txt", "--history", "-history=h.txt", "--news=7", "-new=7"},
       }) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const HistoryChoice choice = chooseHistory(arguments);
    EXPECT_EQ(choice.refusal, "");
    EXPECT_EQ(choice.historyFile, std::nullopt);
    EXPECT_EQ(choice.newDays, std::nullopt);
  }
}

}  // namespace
}  // namespace veldir
