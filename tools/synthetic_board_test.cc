/*
 * Writes boards with writeSyntheticBoard into scratch folders, then reads the files back at fixed
 * byte offsets and compares them with the options given and the summary returned. The main test
 * follows the links between files: a base record in uploads.dat names its .dir file, and entries
 * there hold indexes into verbose.dat. Two hand-written condition sets act as the independent
 * answer for which bases are hidden, so the generator's own split is not taken on trust.
 */
#include "synthetic_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/record_bytes.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::byteAt;
using testing::int16At;
using testing::int32At;
using testing::textAt;

// Conditions checked by hand against the default caller (SL 50, DSL 50, age 20, sex M, no AR
// flags, user 0): the generator may use these and no others.
const std::set<std::string> kFailForDefaultCaller = {"S90",     "FZ", "D99", "GF",
                                                     "S99|D99", "C1", "U1",  "FA&S20"};
// S50 holds because a level equal to the threshold is enough, and D30|S99 holds through its first
// half alone, since DSL 50 reaches 30. The two sets must stay disjoint, as a base is classed by
// which one contains its condition.
const std::set<std::string> kHoldForDefaultCaller = {"",   "S20", "D30|S99", "A18", "S50",
                                                     "GM", "!FZ", "D10S10",  "P0"};

TEST(SyntheticBoard, WritesTheCountsItReports) {
  ScratchDirectory folder;
  SyntheticBoardOptions options;
  options.bases = 7;
  options.entries = 50;
  options.verboseShare = 0.2;
  options.hiddenShare = 0.3;
  options.seed = 5;
  options.dataPath = "d/";
  const SyntheticBoardSummary summary = writeSyntheticBoard(options, folder.path());
  EXPECT_EQ(summary.bases, 7);
  // 7 bases * 0.3 = 2.1, which gives 2 whole bases; 50 entries * 0.2 gives exactly 10 records
  // below.
  EXPECT_EQ(summary.hiddenBases, 2);
  EXPECT_EQ(summary.entries, 50);
  EXPECT_EQ(summary.verboseRecords, 10);

  const std::string status = folder.readFile("status.dat");
  ASSERT_EQ(status.size(), 5666u);
  EXPECT_EQ(textAt(status, 0), "d/");
  EXPECT_EQ(byteAt(status, 2707), 1u);
  const std::string uploads = folder.readFile("d/uploads.dat");
  // ASSERT rather than EXPECT: the loop below cuts records by offset, and substr throws when it
  // starts past the end of a short file.
  ASSERT_EQ(uploads.size(), 7 * 237u);
  const std::string verbose = folder.readFile("d/verbose.dat");
  ASSERT_EQ(verbose.size(), 10 * 204u);

  int hidden = 0;
  std::int64_t entries = 0;
  std::int64_t visibleEntries = 0;
  std::vector<std::int32_t> verboseIndexes;
  for (std::size_t b = 0; b < 7; ++b) {
    const std::string record = uploads.substr(b * 237, 237);
    EXPECT_EQ(byteAt(record, 1), 3u) << "names start with a colour code";
    const std::string access = textAt(record, 164);
    const bool isHidden = kFailForDefaultCaller.contains(access);
    EXPECT_TRUE(isHidden || kHoldForDefaultCaller.contains(access)) << access;
    hidden += isHidden;
    const std::string dir = folder.readFile("d/" + textAt(record, 41) + ".dir");
    const int count = int16At(dir, 79);
    // Record 0 of a .dir file is a header holding the entry count at offset 79, so a base with 7
    // entries takes 8 * 146 = 1168 bytes and entries start at record 1.
    EXPECT_EQ(dir.size(), static_cast<std::size_t>(count + 1) * 146);
    // 50 entries over 7 bases is 7 each with 1 left over: six bases of 7 and one of 8.
    EXPECT_TRUE(count == 7 || count == 8) << "spread evenly: " << count;
    entries += count;
    if (!isHidden) visibleEntries += count;
    for (int e = 1; e <= count; ++e) {
      const std::string entry = dir.substr(static_cast<std::size_t>(e) * 146, 146);
      EXPECT_EQ(byteAt(entry, 0), 12u);
      EXPECT_GT(byteAt(entry, 13), 0u);
      // -1 marks an entry without an extended description; other values are record numbers in
      // verbose.dat.
      if (int32At(entry, 131) != -1) verboseIndexes.push_back(int32At(entry, 131));
    }
  }
  EXPECT_EQ(hidden, summary.hiddenBases);
  EXPECT_EQ(entries, summary.entries);
  EXPECT_EQ(visibleEntries, summary.visibleEntries);
  std::vector<std::int32_t> expectedIndexes(10);
  for (std::int32_t i = 0; i < 10; ++i)
    expectedIndexes[static_cast<std::size_t>(i)] = i;
  // Comparing in reading order proves that each record has exactly one owner and that records are
  // numbered in base order, then entry order.
  EXPECT_EQ(verboseIndexes, expectedIndexes);
  for (std::size_t r = 0; r < 10; ++r) {
    for (std::size_t line = 0; line < 4; ++line) {
      // Each line is a length byte plus room for 50 characters, so 4 * 51 fills the 204-byte
      // record.
      const std::size_t length = byteAt(verbose, r * 204 + line * 51);
      EXPECT_TRUE(length > 0 && length <= 50);
    }
  }
}

TEST(SyntheticBoard, TheSeedDecidesTheBytes) {
  ScratchDirectory a, b, c;
  SyntheticBoardOptions options;
  options.bases = 3;
  options.entries = 20;
  writeSyntheticBoard(options, a.path());
  writeSyntheticBoard(options, b.path());
  options.seed = 2;
  writeSyntheticBoard(options, c.path());
  EXPECT_EQ(a.readFile("data/uploads.dat"), b.readFile("data/uploads.dat"));
  EXPECT_EQ(a.readFile("data/S0000001.dir"), b.readFile("data/S0000001.dir"));
  EXPECT_NE(a.readFile("data/S0000001.dir"), c.readFile("data/S0000001.dir"));
}

TEST(SyntheticBoard, SharesOfZeroAndOneAndAnEmptyBoard) {
  ScratchDirectory folder;
  SyntheticBoardOptions options;
  options.bases = 4;
  options.entries = 6;
  options.verboseShare = 1;
  options.hiddenShare = 0;
  SyntheticBoardSummary summary = writeSyntheticBoard(options, folder.path());
  EXPECT_EQ(summary.verboseRecords, 6);
  EXPECT_EQ(summary.hiddenBases, 0);
  EXPECT_EQ(summary.visibleEntries, 6);
  options.verboseShare = 0;
  options.hiddenShare = 1;
  // Writes over the first board in the same folder, so the empty verbose.dat expected below also
  // shows that the earlier 6 records are replaced, not appended to.
  summary = writeSyntheticBoard(options, folder.path());
  EXPECT_EQ(summary.verboseRecords, 0);
  EXPECT_EQ(summary.hiddenBases, 4);
  EXPECT_EQ(summary.visibleEntries, 0);
  EXPECT_EQ(folder.readFile("data/verbose.dat"), "");

  ScratchDirectory empty;
  options.bases = 0;
  options.entries = 0;
  summary = writeSyntheticBoard(options, empty.path());
  EXPECT_EQ(summary.bases, 0);
  EXPECT_EQ(empty.readFile("data/uploads.dat"), "");
}

TEST(SyntheticBoard, RejectsOptionsOutOfRange) {
  // Starts from fresh defaults for each case, so a rejection can only come from the fields that
  // case changes.
  const auto with = [](auto change) {
    SyntheticBoardOptions options;
    change(options);
    return options;
  };
  ScratchDirectory folder;
  const std::vector<SyntheticBoardOptions> bad = {
      with([](SyntheticBoardOptions& o) { o.bases = -1; }),
      with([](SyntheticBoardOptions& o) { o.entries = -1; }),
      with([](SyntheticBoardOptions& o) {
        o.bases = 2;
        // 65535 entries over 2 bases would put 32768 in one of them, one more than the signed
        // 16-bit count in the .dir header can hold.
        o.entries = 2 * 32767 + 1;
      }),
      with([](SyntheticBoardOptions& o) { o.verboseShare = 1.5; }),
      with([](SyntheticBoardOptions& o) { o.hiddenShare = -0.1; }),
  };
  for (const SyntheticBoardOptions& options : bad) {
    EXPECT_THROW(writeSyntheticBoard(options, folder.path()), std::invalid_argument);
  }
  // All the cases share this folder, so finding it empty shows that options are checked before
  // anything is created.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The check runs one way: a condition newly added to the generator fails here until it is worked
// out by hand and put in the matching set, while a set may hold conditions the generator doesn't
// use.
TEST(SyntheticBoard, ConditionListsAreTheOnesCheckedByHand) {
  for (const std::string_view condition : syntheticHiddenConditions()) {
    EXPECT_TRUE(kFailForDefaultCaller.contains(std::string(condition))) << condition;
  }
  for (const std::string_view condition : syntheticVisibleConditions()) {
    EXPECT_TRUE(kHoldForDefaultCaller.contains(std::string(condition))) << condition;
  }
}

}  // namespace
}  // namespace veldir
