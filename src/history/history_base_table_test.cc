/*
 * Checks the table from outside: first that repeated names merge into one entry with the widest
 * dates, then that one table serves several bases in turn, growing as needed and forgetting the
 * names of the base before.
 */
#include "history/history_base_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace veldir {
namespace {

using namespace std::string_literals;

HistoryDate day(int days) {
  return HistoryDate{days};
}

TEST(HistoryBaseTable, HoldsEachNameOnceKeepingItsWidestDates) {
  struct Add {
    std::string name;
    int first;
    int last;
  };
  // A.ZIP comes as 10-20, 8-15 and 12-25, which must merge to 8-25. The lower-case name stays
  // apart, and the empty name and one with a zero byte count as names like the others.
  const Add adds[] = {
      {"A.ZIP", 10, 20}, {"B.ZIP", 5, 6},   {"A.ZIP", 8, 15}, {"A.ZIP", 12, 25},
      {"a.zip", 1, 2},   {"\0\t\r\n"s, 3, 4}, {"", 7, 7},     {"B.ZIP", 5, 6},
  };
  const std::map<std::string, std::pair<int, int>> expected{
      {"A.ZIP", {8, 25}}, {"B.ZIP", {5, 6}}, {"a.zip", {1, 2}}, {"\0\t\r\n"s, {3, 4}}, {"", {7, 7}}};
  HistoryBaseTable table;
  for (const Add& add : adds)
    table.add(add.name, day(add.first), day(add.last));
  ASSERT_EQ(table.size(), expected.size());
  for (const auto& [name, dates] : expected) {
    SCOPED_TRACE(name);
    const std::size_t at = table.find(name);
    ASSERT_NE(at, HistoryBaseTable::kNone);
    EXPECT_EQ(table.name(at), name);
    EXPECT_EQ(table.dates(at).firstListed, day(dates.first));
    EXPECT_EQ(table.dates(at).lastListed, day(dates.second));
    EXPECT_FALSE(table.dates(at).listed);
  }
  EXPECT_EQ(table.find("C.ZIP"), HistoryBaseTable::kNone);
  EXPECT_EQ(table.name(0), "A.ZIP");  // in the order first added
  EXPECT_EQ(table.name(1), "B.ZIP");
}

TEST(HistoryBaseTable, GrowsAndIsClearedForTheNextBase) {
  HistoryBaseTable table;
  // Large bases, each cleared for the next: the table grows past its first slots and then
  // holds each base alone.
  for (int base = 0; base < 3; ++base) {
    table.clear();
    // The first two bases grow the table while adding, to 2048 and then 8192 slots. The last needs
    // 10000, so here reserve enlarges a cleared table.
    if (base == 2) table.reserve(5000);
    const int count = 1000 + base * 2000;
    for (int i = 0; i < count; ++i) {
      table.add("B" + std::to_string(base) + "F" + std::to_string(i), day(i), day(i + 1));
    }
    ASSERT_EQ(table.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; i += 97) {
      const std::size_t at = table.find("B" + std::to_string(base) + "F" + std::to_string(i));
      // The names within a base are all different, so each index equals the order of adding.
      ASSERT_EQ(at, static_cast<std::size_t>(i));
      EXPECT_EQ(table.dates(at).lastListed, day(i + 1));
    }
    if (base > 0) {
      EXPECT_EQ(table.find("B" + std::to_string(base - 1) + "F1"), HistoryBaseTable::kNone);
    }
  }
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.find("B2F0"), HistoryBaseTable::kNone);
}

}  // namespace
}  // namespace veldir
