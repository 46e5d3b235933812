/*
 * Writes entries through writeFileEntry into a list held in memory and compares the bytes, so the
 * marker, the reading of verbose.dat and the continuation lines are tested together. The fixture
 * encodes verbose.dat once per test; each call of listed then opens a new reader and a new list
 * over it. Only the marker's rule is also tested alone, with no files.
 */
#include "listing/extended_descriptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board_records.h"
#include "listing/file_entry.h"
#include "listing/text_list_writer.h"
#include "support/memory_file.h"

namespace veldir {
namespace {

// Fills a description line to its whole capacity, the longest text a continuation line can carry.
const std::string kFifty(50, 'x');
const std::string kIndent = "                          :";

/// verbose.dat of three records, an entry writer over it and a list file in memory.
class ExtendedDescriptionTest : public ::testing::Test {
 protected:
  ExtendedDescriptionTest() {
    BoardSpec board;
    board.verbose = {
        VerboseSpec{.lines = {"one", "two", "", "four"}},
        VerboseSpec{.lines = {kFifty, "b", "c", "d"}},
        VerboseSpec{.lines = {"", "hidden", "", ""}},
    };
    verboseBytes_->bytes = encodeVerboseFile(board);
  }

  /// The list file's bytes after writing the entries.
  std::string listed(std::initializer_list<std::int32_t> indexes, bool showExtended) {
    // The reader works on the shared state, so the state's read count can still be checked after
    // this reader is gone.
    RecordFile verbose(std::make_unique<MemoryFile>(verboseBytes_), kVerboseRecordSize);
    auto list = std::make_shared<MemoryFileState>();
    TextWriter writer(std::make_unique<MemoryFile>(list));
    TextListWriter text(writer, true);
    const EntryWriting how{text, verbose, showExtended};
    for (std::int32_t index : indexes) {
      FileEntryRecord entry;
      entry.fileName = "F.ZIP";
      entry.description = "d";
      entry.verboseIndex = index;
      writeFileEntry(how, entry);
    }
    // Closing comes before the bytes are taken, since lines may still wait in the writer's buffer.
    EXPECT_EQ(writer.close(), 0);
    return list->bytes;
  }

  std::shared_ptr<MemoryFileState> verboseBytes_ = std::make_shared<MemoryFileState>();
};

// The size 0 is filled with blanks to seven characters, and one more blank parts it from the
// description.
constexpr char kLine[] = " F.ZIP 0       d";

TEST_F(ExtendedDescriptionTest, ContinuationLinesStopAtTheFirstEmptyLine) {
  const struct {
    std::int32_t index;
    std::string lines;
  } cases[] = {
      {0, kIndent + "one\r\n" + kIndent + "two\r\n"},
      {1, kIndent + kFifty + "\r\n" + kIndent + "b\r\n" + kIndent + "c\r\n" + kIndent + "d\r\n"},
      {2, ""},           // line 1 empty: nothing, though the entry has an index
      {3, ""},           // past the last record: nothing, silently
      {-2, ""},          // a negative index is no record either
      {kNoVerbose, ""},  // none
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listed({c.index}, true), std::string(kLine) + "\r\n" + c.lines) << c.index;
  }
}

TEST_F(ExtendedDescriptionTest, FiftyCharacterLineHas77Characters) {
  const std::string bytes = listed({1}, true);
  // Skips the file line and its two line-end bytes, so the positions below count from the start of
  // the first continuation line: 27 characters of indent and colon, then 50 of text.
  const std::string first = bytes.substr(bytes.find("\r\n") + 2);
  EXPECT_EQ(first.find("\r\n"), 77u);
  EXPECT_EQ(first.find(kFifty), 27u);
}

TEST_F(ExtendedDescriptionTest, UnreadableRecordDoesNotCarryOver) {
  // The entry without a record comes first, so a failure that spoiled the next read, or left lines
  // behind, would show in the second entry.
  EXPECT_EQ(listed({3, 0}, true), std::string(kLine) + "\r\n" + kLine + "\r\n" + kIndent +
                                      "one\r\n" + kIndent + "two\r\n");
}

TEST_F(ExtendedDescriptionTest, LeftOutTheyLeaveTheMarkerAndVerboseIsNotRead) {
  // Index -2 earns the marker and kNoVerbose does not: the rule compares with that one value and
  // does not test for a negative index.
  EXPECT_EQ(
      listed({0, 3, kNoVerbose, -2}, false),
      std::string(kLine) + "(v)\r\n" + kLine + "(v)\r\n" + kLine + "\r\n" + kLine + "(v)\r\n");
  EXPECT_EQ(verboseBytes_->reads, 0);
}

TEST(VerboseMarkerTest, MarksAnIndexOnlyWhenDescriptionsAreLeftOut) {
  const struct {
    std::int32_t index;
    bool show;
    bool marked;
  } cases[] = {{5, false, true}, {-2, false, true}, {5, true, false}, {kNoVerbose, false, false}};
  for (const auto& c : cases) {
    FileEntryRecord entry;
    entry.verboseIndex = c.index;
    EXPECT_EQ(hasVerboseMarker(entry, c.show), c.marked) << c.index << c.show;
  }
}

}  // namespace
}  // namespace veldir
