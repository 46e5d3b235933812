/*
 * Runs HistoryReader over histories held in memory: whole ones, damaged ones, one whose read fails
 * and one longer than the reader's buffer. Where the entries and the ending both matter, readAll
 * collects them from a reader at the file's start; the other tests drive the reader themselves, to
 * set a read error or to take up reading at a line's position.
 */
#include "history/history_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/memory_file.h"

namespace veldir {
namespace {

using namespace std::string_literals;

/// A file in memory holding bytes.
MemoryFile fileOf(std::string bytes) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes = std::move(bytes);
  return MemoryFile(state);
}

/// Every entry of a history read from the start, then how it ended.
struct ReadResult {
  std::vector<HistoryEntry> entries;
  HistoryReader::Step end = HistoryReader::Step::kEntry;
  HistoryDamage damage;
};

// Stops at the first step that is not an entry, so the entries before a damaged line are kept. The
// damage is copied out because the reader ends with this call.
ReadResult readAll(const std::string& bytes) {
  MemoryFile file = fileOf(bytes);
  HistoryReader reader(file);
  ReadResult result;
  HistoryEntry entry;
  while ((result.end = reader.next(entry)) == HistoryReader::Step::kEntry) {
    result.entries.push_back(entry);
  }
  result.damage = reader.damage();
  return result;
}

const std::string kLine1 = "GEN.DIR\tA.ZIP\t2026-12-01\t2027-01-03";
const std::string kLine2 = "GEN.DIR\tB.ZIP\t2027-01-02\t2027-01-03";

TEST(HistoryReader, ReadsAWholeHistoryWithEitherLineEnd) {
  for (const std::string eol : {"\n", "\r\n"}) {
    // With "\r\n", readLine takes the return off before the line is checked, so the header, the
    // dates and the end count read alike.
    const ReadResult result =
        readAll("veldir-history 1" + eol + kLine1 + eol + kLine2 + eol + "end 2" + eol);
    ASSERT_EQ(result.end, HistoryReader::Step::kEnd) << result.damage.what;
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_EQ(result.entries[0], (HistoryEntry{"GEN.DIR", "A.ZIP", *parseIsoDate("2026-12-01"),
                                               *parseIsoDate("2027-01-03")}));
    EXPECT_EQ(result.entries[1].fileName, "B.ZIP");
  }
  const ReadResult empty = readAll("veldir-history 1\nend 0\n");
  EXPECT_EQ(empty.end, HistoryReader::Step::kEnd);
  EXPECT_TRUE(empty.entries.empty());
}

TEST(HistoryReader, DamageIsToldByItsLine) {
  struct Case {
    const char* name;
    // A std::string with its own length, so that the case built from an s literal keeps its zero
    // byte and what follows it.
    std::string bytes;
    std::uint64_t line;
    std::string what;
  };
  const std::string head = "veldir-history 1\n";
  // The line is where the last readLine began, so an empty file gives 1 and one that stops after
  // two whole lines gives 3. "end 1" without its line feed counts as cut, although its number is
  // right, because that is checked before the end word. A return is taken off just before a line
  // feed; the one after C.ZIP stays and is refused as a byte.
  const Case cases[] = {
      {"empty", "", 1, "the file is empty"},
      {"another format", "FILES.BBS listing\n" + kLine1 + "\n", 1,
       "not a veldir history: its first line is not \"veldir-history 1\""},
      {"another version", "veldir-history 2\n" + kLine1 + "\nend 1\n", 1,
       "version 2 of the history format; this veldir reads version 1"},
      {"first line cut", "veldir-hist", 1,
       "the line is cut short: the file ends in the middle of it"},
      {"cut in a line", head + kLine1 + "\n" + kLine2.substr(0, 15), 3,
       "the line is cut short: the file ends in the middle of it"},
      {"cut at a line end", head + kLine1 + "\n", 3,
       "the file ends before its end line: cut short"},
      {"end line cut", head + kLine1 + "\nend 1", 3,
       "the line is cut short: the file ends in the middle of it"},
      {"too few fields", head + kLine1 + "\nGEN.DIR\tC.ZIP\t2027-01-01\n" + "end 2\n", 3,
       "3 fields, not 4"},
      {"bytes not text", head + kLine1 + "\nGEN.DIR\tC\x82.ZIP\t2027-01-01\t2027-01-01\nend 2\n", 3,
       "a byte that is not text (0x82)"},
      {"a line feed's bare return", head + "GEN.DIR\tC.ZIP\r\t2027-01-01\t2027-01-01\nend 1\n", 2,
       "a byte that is not text (0x0D)"},
      {"nul byte", head + "GEN.DIR\tC\0.ZIP\t2027-01-01\t2027-01-01\nend 1\n"s, 2,
       "a byte that is not text (0x00)"},
      {"miscounted", head + kLine1 + "\n" + kLine2 + "\nend 3\n", 4,
       "the end line counts 3 entries, but 2 come before it"},
      {"after the end", head + kLine1 + "\nend 1\n" + kLine2 + "\n", 4,
       "a line after the end line"},
      {"too long", head + std::string(5000, 'A') + "\nend 0\n", 2, "a line longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult result = readAll(c.bytes);
    ASSERT_EQ(result.end, HistoryReader::Step::kDamaged);
    EXPECT_EQ(result.damage.line, c.line);
    EXPECT_EQ(result.damage.what, c.what);
  }
}

TEST(HistoryReader, AFailedReadGivesItsCode) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes = "veldir-history 1\nend 0\n";
  state->readError = 5;
  MemoryFile file(state);
  HistoryReader reader(file);
  HistoryEntry entry;
  // nextFields looks at the failure before the missing header; the other way round this would be
  // told as an empty file.
  EXPECT_EQ(reader.next(entry), HistoryReader::Step::kFailed);
  EXPECT_EQ(reader.failure(), 5);
}

TEST(HistoryReader, ReadsOnFromALinesPositionAcrossBuffers) {
  std::string bytes = "veldir-history 1\n";
  const int count = 5000;  // several of the reader's buffers
  for (int i = 0; i < count; ++i) {
    bytes += "B" + std::to_string(i % 7) + "\tF" + std::to_string(i) + "\t2027-01-01\t2027-01-02\n";
  }
  bytes += "end " + std::to_string(count) + "\n";
  MemoryFile file = fileOf(bytes);
  HistoryReader whole(file);
  HistoryEntry entry;
  HistoryPosition at4000;
  int read = 0;
  while (whole.next(entry) == HistoryReader::Step::kEntry) {
    if (read == 4000) at4000 = whole.position();
    ++read;
  }
  // The loop drops the step that stopped it; asked again after the end line, the reader gives kEnd
  // once more.
  ASSERT_EQ(whole.next(entry), HistoryReader::Step::kEnd);
  EXPECT_EQ(read, count);
  EXPECT_EQ(at4000.line, 4002u);

  // From F4000 on there are 31,009 bytes, more than the 8,192 this reader's buffer starts with, so
  // it grows and carries cut lines over between reads. The end line's 5000 is not held against the
  // 1000 entries read here, as that check is for a reader from the start.
  HistoryReader later(file, at4000);
  ASSERT_EQ(later.next(entry), HistoryReader::Step::kEntry);
  EXPECT_EQ(entry.fileName, "F4000");
  EXPECT_EQ(later.position().line, 4002u);
  // F4000 has been read already.
  int rest = 1;
  while (later.next(entry) == HistoryReader::Step::kEntry)
    ++rest;
  EXPECT_EQ(rest, count - 4000);
}

TEST(HistoryReader, DamageMessageNamesTheFileAndTheLine) {
  EXPECT_EQ(historyDamageMessage("/srv/bbs/history.txt", {7, "3 fields, not 4"}),
            "/srv/bbs/history.txt, line 7: 3 fields, not 4");
  EXPECT_EQ(historyDamageMessage("h", {0, "is a folder"}), "h: is a folder");
}

}  // namespace
}  // namespace veldir
