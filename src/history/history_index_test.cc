/*
 * Checks that an index built over a history in memory notes where each run of one base's lines
 * lies, and that loading bases through it gives the right entries in few reads. A test fills a
 * MemoryFileState, opens a MemoryFile on it, builds the index with indexOf, then loads bases by
 * key. The file shares that state with the test, so bytes or a read error changed after the build
 * are what a later load meets. HistoryBaseReader refers to the file and the index, which must
 * outlive it.
 */
#include "history/history_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/memory_file.h"

namespace veldir {
namespace {

/// A base's entries as the tests compare them: name to first and last date's days.
using Entries = std::map<std::string, std::pair<int, int>>;

// Brings the rows into name order, to be compared with what loadHistoryBase gives. A name standing
// in two rows would show once, with the later row's dates.
Entries entriesOf(const HistoryBaseTable& table) {
  Entries entries;
  for (std::size_t i = 0; i < table.size(); ++i) {
    entries[std::string(table.name(i))] = {table.dates(i).firstListed.days,
                                           table.dates(i).lastListed.days};
  }
  return entries;
}

Entries entriesOf(const HistoryBaseEntries& map) {
  Entries entries;
  for (const auto& [name, dates] : map)
    entries[name] = {dates.firstListed.days, dates.lastListed.days};
  return entries;
}

HistoryIndex indexOf(MemoryFile& file) {
  HistoryIndex index;
  HistoryDamage damage;
  int failure = 0;
  // EXPECT, as ASSERT returns without a value and cannot stand in a function that returns one;
  // after a failed build the test is marked failed but runs on.
  EXPECT_EQ(index.build(file, damage, failure), HistoryReader::Step::kEnd) << damage.what;
  return index;
}

/// A history of bases bases of perBase entries each, base b's key "B<b>".
std::string largeHistory(int bases, int perBase) {
  std::string bytes = "veldir-history 1\n";
  for (int base = 0; base < bases; ++base) {
    for (int i = 0; i < perBase; ++i) {
      // The bases share their file names, so the day tells neighbours apart: 1 + base % 9 stays
      // one digit after the "-0" and changes from one base to the next. Base 1 with i = 8 gives
      // B1, FILE8.ZIP, 2026-12-02.
      bytes += "B" + std::to_string(base) + "\tFILE" + std::to_string(i) + ".ZIP\t2026-" +
               (i % 2 ? "11" : "12") + "-0" + std::to_string(1 + base % 9) + "\t2027-01-03\n";
    }
  }
  return bytes + "end " + std::to_string(bases * perBase) + "\n";
}

TEST(HistoryIndex, TellsWhereAndHowLongEachRunOfABaseIs) {
  const std::string head = "veldir-history 1\n";
  const std::string a1 = "K\\x0A\tA1\t2026-12-01\t2027-01-03\n";
  const std::string a2 = "K\\x0a\tA2\t2026-12-01\t2027-01-03\n";  // the same key, lower case
  const std::string b1 = "B\tB1\t2026-12-01\t2027-01-03\n";
  const std::string a3 = "K\\x0A\tA3\t2026-12-01\t2027-01-03\n";
  auto state = std::make_shared<MemoryFileState>();
  state->bytes = head + a1 + a2 + b1 + a3 + "end 4\n";
  MemoryFile file(state);
  const HistoryIndex index = indexOf(file);
  struct Run {
    std::string key;
    std::uint64_t offset, line, bytes, entries;
  };
  // The head takes 17 bytes, a1 and a2 31 each and b1 27, so the runs start at 17, 17 + 62 = 79
  // and 79 + 27 = 106. Runs are told apart by the unescaped key, so a1 and a2 are one; b1 parts
  // them from a3.
  const Run runs[] = {{"K\n", head.size(), 2, a1.size() + a2.size(), 2},
                      {"B", head.size() + a1.size() + a2.size(), 4, b1.size(), 1},
                      {"K\n", head.size() + a1.size() + a2.size() + b1.size(), 5, a3.size(), 1}};
  ASSERT_EQ(index.groups().size(), std::size(runs));
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    SCOPED_TRACE(i);
    const HistoryIndex::Group& group = index.groups()[i];
    EXPECT_EQ(group.baseKey, runs[i].key);
    EXPECT_EQ(group.position.offset, runs[i].offset);
    EXPECT_EQ(group.position.line, runs[i].line);
    EXPECT_EQ(group.bytes, runs[i].bytes);
    EXPECT_EQ(group.entries, runs[i].entries);
  }
  const auto k = index.groupsOf("K\n");
  EXPECT_EQ(std::vector<std::uint32_t>(k.begin(), k.end()), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(index.groupsOf("B").size(), 1u);
  // Keys match whole: K is just the beginning of a key held here.
  EXPECT_TRUE(index.groupsOf("K").empty());
  EXPECT_TRUE(index.groupsOf("").empty());

  HistoryBaseReader reader(file, index);
  HistoryBaseTable table;
  // One load gathers both runs: A1 and A2 from the first, A3 from the last.
  ASSERT_EQ(reader.load("K\n", table), HistoryReader::Step::kEnd);
  EXPECT_EQ(entriesOf(table).size(), 3u);
}

TEST(HistoryBaseReader, ReadsTheFileOnceForBasesInItsOrderAndEachBaseWhereItLiesOtherwise) {
  const int bases = 400;
  auto state = std::make_shared<MemoryFileState>();
  state->bytes = largeHistory(bases, 30);  // about 400 KiB: several of the reader's buffers
  MemoryFile file(state);
  const HistoryIndex index = indexOf(file);
  std::vector<std::string> keys;
  for (int base = 0; base < bases; ++base)
    keys.push_back("B" + std::to_string(base));

  // What loadHistoryBase, a base on its own, reads.
  std::vector<Entries> expected;
  for (const std::string& key : keys) {
    HistoryBaseEntries map;
    HistoryDamage damage;
    int failure = 0;
    ASSERT_EQ(loadHistoryBase(file, index, key, map, damage, failure), HistoryReader::Step::kEnd);
    ASSERT_EQ(map.size(), 30u);
    expected.push_back(entriesOf(map));
  }

  struct Order {
    const char* name;
    bool reversed;
    int mostReads;
  };
  // The history has 448,727 bytes, so the division gives 6 and the file's order may take 8 reads
  // for its 400 bases. Going backwards, each base lies before the bytes last read and may cost a
  // read of its own.
  const Order orders[] = {
      {"the file's order", false, static_cast<int>(state->bytes.size() / (64 * 1024)) + 2},
      {"the other way", true, bases},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    HistoryBaseReader reader(file, index);
    HistoryBaseTable table;
    // The build and the loads for expected read through the same state, so the count starts here.
    const int readsBefore = state->reads;
    for (int i = 0; i < bases; ++i) {
      const int base = order.reversed ? bases - 1 - i : i;
      ASSERT_EQ(reader.load(keys[static_cast<std::size_t>(base)], table),
                HistoryReader::Step::kEnd);
      EXPECT_EQ(entriesOf(table), expected[static_cast<std::size_t>(base)]) << base;
    }
    EXPECT_LE(state->reads - readsBefore, order.mostReads);
  }
}

TEST(HistoryBaseReader, AFileChangedSinceItsIndexIsToldByItsLine) {
  struct Case {
    const char* name;
    std::size_t line;  // the line changed: 1 is the first
    std::string change;  // the line's new text; empty: the file cut in its middle
    std::uint64_t damagedLine;
    std::string what;
  };
  const Case cases[] = {
      {"a byte that is not text", 40, "B1\tFILE8.ZIP\t2026-12-02\t2027-01-0\x01", 40,
       "a byte that is not text (0x01)"},
      {"a date that is none", 40, "B1\tFILE8.ZIP\t2026-12-02\t2027-13-03", 40,
       "a date that is not YYYY-MM-DD"},
      {"cut short", 40, "", 40, "the line is cut short: the file ends in the middle of it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_shared<MemoryFileState>();
    state->bytes = largeHistory(3, 30);  // lines 2 to 31, 32 to 61 (base B1), 62 to 91
    MemoryFile file(state);
    const HistoryIndex index = indexOf(file);
    std::size_t start = 0;
    for (std::size_t line = 1; line < c.line; ++line)
      start = state->bytes.find('\n', start) + 1;
    const std::size_t end = state->bytes.find('\n', start);
    if (c.change.empty()) {
      // Keeps 17 of the line's 34 bytes, so the file ends with no line feed.
      state->bytes.resize(start + (end - start) / 2);
    } else {
      // An equal length leaves the later lines at the offsets the index noted.
      ASSERT_EQ(c.change.size(), end - start);  // in place, as a foreign writer would
      state->bytes.replace(start, end - start, c.change);
    }
    HistoryBaseReader reader(file, index);
    HistoryBaseTable table;
    ASSERT_EQ(reader.load("B0", table), HistoryReader::Step::kEnd);
    ASSERT_EQ(reader.load("B1", table), HistoryReader::Step::kDamaged);
    // Counted from the start of the file, not of the run, where this line is the ninth.
    EXPECT_EQ(reader.damage().line, c.damagedLine);
    EXPECT_EQ(reader.damage().what, c.what);
  }
}

TEST(HistoryBaseReader, AFailedReadGivesItsCode) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes = largeHistory(2, 3);
  MemoryFile file(state);
  const HistoryIndex index = indexOf(file);
  // Set after the build, which reads the whole file and would fail first.
  state->readError = 5;
  HistoryBaseReader reader(file, index);
  HistoryBaseTable table;
  EXPECT_EQ(reader.load("B1", table), HistoryReader::Step::kFailed);
  EXPECT_EQ(reader.failure(), 5);
}

}  // namespace
// K's earliest date is in neither its first line nor its first run: stopping at those would give
// 2026-12-01 or 2026-11-20, not 2026-11-05.
TEST(HistoryIndex, KnowsTheEarliestFirstDateOfEachRunAndOfEachBase) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes =
      "veldir-history 1\n"
      "K\tA1\t2026-12-01\t2027-01-03\n"
      "K\tA2\t2026-11-20\t2027-01-03\n"  // earlier than the run's first line
      "B\tB1\t2026-12-02\t2027-01-03\n"
      "K\tA3\t2026-11-05\t2027-01-03\n"  // the base's earliest, in its second run
      "end 4\n";
  MemoryFile file(state);
  const HistoryIndex index = indexOf(file);
  ASSERT_EQ(index.groups().size(), 3u);
  const HistoryDate runs[] = {historyDateOf(2026, 11, 20), historyDateOf(2026, 12, 2),
                              historyDateOf(2026, 11, 5)};
  for (std::size_t i = 0; i < std::size(runs); ++i)
    EXPECT_EQ(index.groups()[i].earliestFirst, runs[i]) << i;
  EXPECT_EQ(index.earliestFirstOf("K"), historyDateOf(2026, 11, 5));
  EXPECT_EQ(index.earliestFirstOf("B"), historyDateOf(2026, 12, 2));
  EXPECT_EQ(index.earliestFirstOf("C"), std::nullopt);
}

}  // namespace veldir
