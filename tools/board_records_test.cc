/*
 * Pins down the bytes the record encoders produce, so that a moved field or a stray byte fails a
 * test. The per-record tests fill a spec, encode it, read the values back at fixed offsets and
 * count the non-zero bytes in the gaps. The rules shared by the text fields run over one table,
 * textFields(), and the last tests cover whole files and the paths they are written to.
 */
#include "board_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/record_bytes.h"

namespace veldir {
namespace {

using testing::byteAt;
using testing::int16At;
using testing::int32At;
using testing::nonZeroBytes;
using testing::textAt;

// A text field is one length byte followed by its characters: the path's 12 characters fill bytes
// 1 to 12, so the zero gap starts at 13.
TEST(StatusRecord, PutsEachFieldAtItsOffset) {
  BoardSpec board;
  board.dataPath = "C:\\BBS\\DATA\\";
  board.sizeColumnFlag = 1;
  board.pointsColumnFlag = 7;
  const std::string record = encodeStatusRecord(board);
  ASSERT_EQ(record.size(), 5666u);
  EXPECT_EQ(byteAt(record, 0), 12u);
  EXPECT_EQ(textAt(record, 0), "C:\\BBS\\DATA\\");
  EXPECT_EQ(byteAt(record, 2707), 1u);
  EXPECT_EQ(byteAt(record, 2708), 7u);
  EXPECT_EQ(nonZeroBytes(record, 13, 2707), 0u);
  EXPECT_EQ(nonZeroBytes(record, 2709, 5666), 0u);
  EXPECT_EQ(encodeStatusFile(board), record);
}

TEST(BaseRecord, PutsEachFieldAtItsOffset) {
  BaseSpec base;
  // The literal is split because a hex escape takes in every hex digit after it, so the character
  // 1 would become part of the escape.
  base.name =
      "\x03"
      "1General";
  base.fileName = "GENERAL";
  base.flags = BaseSpec::kNoRatio | 0x80;
  base.accessCondition = "S20|FA";
  const std::string record = encodeBaseRecord(base);
  ASSERT_EQ(record.size(), 237u);
  EXPECT_EQ(textAt(record, 0),
            "\x03"
            "1General");
  EXPECT_EQ(byteAt(record, 41), 7u);
  EXPECT_EQ(textAt(record, 41), "GENERAL");
  EXPECT_EQ(byteAt(record, 163), 0x81u);
  EXPECT_EQ(textAt(record, 164), "S20|FA");
  // Each gap starts after a field's last character: the 9-character name ends the used bytes at 0
  // + 1 + 9 = 10, the file name at 41 + 1 + 7 = 49, the condition at 164 + 1 + 6 = 171.
  EXPECT_EQ(nonZeroBytes(record, 10, 41), 0u);
  EXPECT_EQ(nonZeroBytes(record, 49, 163), 0u);
  EXPECT_EQ(nonZeroBytes(record, 171, 237), 0u);
}

TEST(EntryRecord, PutsEachFieldAtItsOffset) {
  EntrySpec entry;
  entry.fileName = "FOO     .ZIP";
  entry.description = "A nice file";
  entry.filePoints = 5;
  entry.blocks = 300;
  // Four different bytes reveal the byte order: 0x04 must come first, at 131, and 0x01 last, at
  // 134.
  entry.verboseIndex = 0x01020304;
  entry.flags = EntrySpec::kOffline | EntrySpec::kResumeLater;
  const std::string record = encodeEntryRecord(entry);
  ASSERT_EQ(record.size(), 146u);
  EXPECT_EQ(textAt(record, 0), "FOO     .ZIP");
  EXPECT_EQ(textAt(record, 13), "A nice file");
  EXPECT_EQ(int16At(record, 74), 5);
  EXPECT_EQ(byteAt(record, 79), 0x2Cu);  // 300 = 0x012C, low byte first
  EXPECT_EQ(byteAt(record, 80), 0x01u);
  EXPECT_EQ(byteAt(record, 131), 0x04u);
  EXPECT_EQ(byteAt(record, 134), 0x01u);
  EXPECT_EQ(byteAt(record, 135), 6u);
  EXPECT_EQ(nonZeroBytes(record, 25, 74), 0u);
  EXPECT_EQ(nonZeroBytes(record, 76, 79), 0u);
  EXPECT_EQ(nonZeroBytes(record, 81, 131), 0u);
  EXPECT_EQ(nonZeroBytes(record, 136, 146), 0u);
}

TEST(EntryRecord, KeepsTheLow16BitsOfNumbersAndDefaultsToNoVerboseRecord) {
  struct Case {
    int value;
    int stored;
  };
  // The values lie on both sides of the signed 16-bit limits: 40000 comes back as -25536, 65535
  // has its 16 bits set and reads as -1, and 65536 has its low 16 bits clear and reads as 0.
  for (const Case& c : {Case{100, 100}, Case{40000, 40000 - 65536}, Case{-1, -1},
                        Case{-32768, -32768}, Case{65535, -1}, Case{65536, 0}}) {
    EntrySpec entry;
    entry.blocks = c.value;
    entry.filePoints = c.value;
    const std::string record = encodeEntryRecord(entry);
    EXPECT_EQ(int16At(record, 79), c.stored) << c.value;
    EXPECT_EQ(int16At(record, 74), c.stored) << c.value;
    EXPECT_EQ(int32At(record, 131), -1);
    EXPECT_EQ(nonZeroBytes(record, 131, 135), 4u);  // all four bytes 255
  }
}

// The header is as long as an entry record and keeps its count at 79, where an entry has its
// blocks. Bytes 131 to 134 must be zero here, unlike in an entry with the default index of -1.
TEST(DirectoryHeader, HoldsOnlyTheEntryCount) {
  for (const int count : {0, 3, 32767, -2}) {
    const std::string header = encodeDirectoryHeader(count);
    ASSERT_EQ(header.size(), 146u);
    EXPECT_EQ(int16At(header, 79), count);
    EXPECT_EQ(nonZeroBytes(header, 0, 79) + nonZeroBytes(header, 81, 146), 0u);
  }
}

// One length byte and 50 characters make 51 bytes, so the lines start at 0, 51, 102 and 153 and
// fill 204 bytes. The fourth text uses its full capacity and ends on the record's last byte.
TEST(VerboseRecord, PutsTheFourLinesAt51ByteSteps) {
  VerboseSpec verbose;
  verbose.lines = {"first", "", "third line", std::string(50, 'x')};
  const std::string record = encodeVerboseRecord(verbose);
  ASSERT_EQ(record.size(), 204u);
  EXPECT_EQ(textAt(record, 0), "first");
  EXPECT_EQ(byteAt(record, 51), 0u);
  EXPECT_EQ(textAt(record, 102), "third line");
  EXPECT_EQ(textAt(record, 153), std::string(50, 'x'));
  EXPECT_EQ(nonZeroBytes(record, 6, 102) + nonZeroBytes(record, 113, 153), 0u);
}

/// A text field of some record: where it lies, what it holds, and how to encode it.
struct TextField {
  const char* name;
  // Position of the length byte; the characters start one byte later.
  std::size_t offset;
  std::size_t capacity;
  // Encodes a whole record with just this text set; the second argument is the raw length byte, or
  // nothing to store the text's own length.
  std::function<std::string(const std::string&, std::optional<std::uint8_t>)> encode;
};

// Each encoder leaves the rest of its record zero, which lets the tests below treat a non-zero
// byte outside the field as an overrun. A new row must keep to that.
std::vector<TextField> textFields() {
  std::vector<TextField> fields = {
      {"dataPath", 0, 255,
       [](const std::string& text, std::optional<std::uint8_t> length) {
         BoardSpec board;
         board.dataPath = text;
         board.dataPathLength = length;
         return encodeStatusRecord(board);
       }},
      {"base name", 0, 40,
       [](const std::string& text, std::optional<std::uint8_t> length) {
         BaseSpec base;
         base.name = text;
         base.nameLength = length;
         return encodeBaseRecord(base);
       }},
      {"base fileName", 41, 121,
       [](const std::string& text, std::optional<std::uint8_t> length) {
         BaseSpec base;
         base.fileName = text;
         base.fileNameLength = length;
         return encodeBaseRecord(base);
       }},
      {"accessCondition", 164, 72,
       [](const std::string& text, std::optional<std::uint8_t> length) {
         BaseSpec base;
         base.accessCondition = text;
         base.accessConditionLength = length;
         return encodeBaseRecord(base);
       }},
      {"entry fileName", 0, 12,
       [](const std::string& text, std::optional<std::uint8_t> length) {
         EntrySpec entry;
         entry.verboseIndex = 0;  // so that only the text's bytes are not 0
         entry.fileName = text;
         entry.fileNameLength = length;
         return encodeEntryRecord(entry);
       }},
      {"description", 13, 60,
       [](const std::string& text, std::optional<std::uint8_t> length) {
         EntrySpec entry;
         entry.verboseIndex = 0;
         entry.description = text;
         entry.descriptionLength = length;
         return encodeEntryRecord(entry);
       }},
  };
  for (std::size_t line = 0; line < 4; ++line) {
    // The lambda captures line by value because it is called after the loop has ended.
    fields.push_back({"verbose line", line * 51, 50,
                      [line](const std::string& text, std::optional<std::uint8_t> length) {
                        VerboseSpec verbose;
                        verbose.lines[line] = text;
                        verbose.lineLengths[line] = length;
                        return encodeVerboseRecord(verbose);
                      }});
  }
  return fields;
}

std::string letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += static_cast<char>('A' + i % 26);
  return text;
}

TEST(TextFields, ALongTextIsCutToTheFieldAndTouchesNothingAfterIt) {
  for (const TextField& field : textFields()) {
    SCOPED_TRACE(field.name);
    // Five characters too many: for the entry's file name 17 letters go in, 12 are kept, and the
    // check starts at 0 + 1 + 12 = 13, the description's length byte.
    const std::string text = letters(field.capacity + 5);
    const std::string record = field.encode(text, std::nullopt);
    EXPECT_EQ(byteAt(record, field.offset), field.capacity);
    EXPECT_EQ(textAt(record, field.offset), text.substr(0, field.capacity));
    const std::size_t after = field.offset + 1 + field.capacity;
    EXPECT_EQ(nonZeroBytes(record, after, record.size()), 0u);
    EXPECT_EQ(nonZeroBytes(record, 0, field.offset), 0u);
  }
}

TEST(TextFields, ARawLengthByteReplacesTheLengthOnly) {
  for (const TextField& field : textFields()) {
    SCOPED_TRACE(field.name);
    const std::string record = field.encode("ABC", std::uint8_t{200});
    EXPECT_EQ(byteAt(record, field.offset), 200u);
    // Compared with substr because textAt would follow the false length of 200 and take in bytes
    // beyond the text.
    EXPECT_EQ(record.substr(field.offset + 1, 3), "ABC");
    EXPECT_EQ(nonZeroBytes(record, field.offset + 4, record.size()), 0u);
    // A raw length of 0 is still a set one: the byte becomes 0 while the characters stay.
    const std::string empty = field.encode("ABC", std::uint8_t{0});
    EXPECT_EQ(byteAt(empty, field.offset), 0u);
    EXPECT_EQ(empty.substr(field.offset + 1, 3), "ABC");
  }
}

// Neither file has a header, so record n starts at n times the record size and an empty board
// gives empty files.
TEST(WholeFiles, AreTheRecordsInOrder) {
  BoardSpec board;
  board.bases.resize(2);
  board.bases[0].name = "One";
  board.bases[1].name = "Two";
  board.verbose.resize(3);
  board.verbose[2].lines[0] = "last";
  const std::string uploads = encodeUploadsFile(board);
  ASSERT_EQ(uploads.size(), 2 * 237u);
  EXPECT_EQ(textAt(uploads, 0), "One");
  EXPECT_EQ(textAt(uploads, 237), "Two");
  const std::string verbose = encodeVerboseFile(board);
  ASSERT_EQ(verbose.size(), 3 * 204u);
  EXPECT_EQ(textAt(verbose, 2 * 204), "last");
  EXPECT_EQ(encodeUploadsFile(BoardSpec{}), "");
  EXPECT_EQ(encodeVerboseFile(BoardSpec{}), "");
}

TEST(WholeFiles, DirectoryHeaderCountsTheEntriesUnlessOverridden) {
  BaseSpec base;
  base.entries.resize(3);
  base.entries[2].fileName = "THIRD.ZIP";
  std::string file = encodeDirectoryFile(base);
  // A header record precedes the entries, so three entries make four records and the third starts
  // at 3 * 146.
  ASSERT_EQ(file.size(), 4 * 146u);
  EXPECT_EQ(int16At(file, 79), 3);
  EXPECT_EQ(textAt(file, 3 * 146), "THIRD.ZIP");
  // The override changes just the stored number: the three entries are still written, and 0 counts
  // as an override too.
  for (const int count : {0, 100, -1}) {
    base.headerCount = count;
    file = encodeDirectoryFile(base);
    EXPECT_EQ(file.size(), 4 * 146u);
    EXPECT_EQ(int16At(file, 79), count);
  }
  EXPECT_EQ(encodeDirectoryFile(BaseSpec{}), std::string(146, '\0'));
}

// The two parts are joined without adding a separator, hence "BBSuploads.dat". Backslashes are
// converted in the name as well as in the path.
TEST(BoardFilePath, PutsDataPathInFrontAndReadsBackslashesAsSlashes) {
  EXPECT_EQ(boardFilePath("", "uploads.dat"), "uploads.dat");
  EXPECT_EQ(boardFilePath("data/", "GENERAL.dir"), "data/GENERAL.dir");
  EXPECT_EQ(boardFilePath("C:\\BBS\\", "verbose.dat"), "C:/BBS/verbose.dat");
  EXPECT_EQ(boardFilePath("BBS", "uploads.dat"), "BBSuploads.dat");
  EXPECT_EQ(boardFilePath("data/", "SUB\\MISC.dir"), "data/SUB/MISC.dir");
}

}  // namespace
}  // namespace veldir
