/*
 * Checks the list's text layout byte for byte. The size column, colour stripping and column choice
 * are tested as plain functions over tables of cases; the heading block and the file line are
 * written through a TextWriter into memory and compared whole, line ends included.
 */
#include "listing/listing_format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/list_file_text.h"
#include "support/memory_file.h"

namespace veldir {
namespace {

// One entry's fields and the column expected of them; what names the case in a failure message.
struct SizeCase {
  const char* what;
  std::int16_t blocks;
  std::int16_t points;
  bool notValidated, offline, resumeLater;
  bool byteSizes;
  const char* column;
};

TEST(SizeColumnTest, FollowsTheFirstRuleThatApplies) {
  // The byte form multiplies blocks by 128, the other divides them by 8, and both fill with blanks
  // on the right. A figure too wide loses its last digits: 10000 / 8 is 1250 and shows as 125, and
  // -32768 * 128 is -4194304 and shows as -419430. 32767 * 128 is 4194176, which just fits the
  // seven places.
  const SizeCase cases[] = {
      {"bytes", 100, 0, false, false, false, true, "12800  "},
      {"points win over the byte form", 100, 5, false, false, false, true, "12  5  "},
      {"length-and-points", 100, 5, false, false, false, false, "12  5  "},
      {"under 1024 bytes", 7, 0, false, false, false, false, "0   0  "},
      {"cut from the right", 10000, 1234, false, false, false, false, "125 123"},
      {"zero blocks", 0, 0, false, false, false, true, "0      "},
      {"largest byte figure", 32767, 0, false, false, false, true, "4194176"},
      {"negative bytes", -32768, 0, false, false, false, true, "-419430"},
      {"negative length", -32768, 0, false, false, false, false, "-40 0  "},
      {"length truncates toward zero", -15, -7, false, false, false, false, "-1  -7 "},
      {"offline over all", 100, 0, true, true, true, true, "Offline"},
      {"resume later over unvalidated", 100, 0, true, false, true, false, "ResLatr"},
      {"unvalidated", 100, 0, true, false, false, true, "Unvalid"},
  };
  for (const SizeCase& c : cases) {
    // A fresh entry for each case, so no flag carries over from the one before.
    FileEntryRecord entry;
    entry.blocks = c.blocks;
    entry.filePoints = c.points;
    entry.notValidated = c.notValidated;
    entry.offline = c.offline;
    entry.resumeLater = c.resumeLater;
    EXPECT_EQ(sizeColumn(entry, c.byteSizes).view(), c.column) << c.what;
  }
}

TEST(StripColourCodesTest, DropsByteThreeWithTheByteAfterIt) {
  // The literals are split after \x03 because a hex escape takes in all the hex digits that follow
  // it: written in one piece, \x031 would be read as a single escape.
  const struct {
    std::string in, out;
  } cases[] = {
      {"\x03"
       "1General",
       "General"},
      {"A\x03"
       "2B\x03"
       "3C",
       "ABC"},
      {"\x03\x03"
       "X",
       "X"},               // the pair is byte 3 and byte 3; X stays
      {"End\x03", "End"},  // a code byte in the last position
      {"\x02"
       "1^2Keep",
       "\x02"
       "1^2Keep"},  // byte 2 and "^" are characters here
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stripColourCodes(c.in).view(), c.out) << c.in;
}

// Goes through all four settings of the two switches; a failure prints them as two digits, such as
// 10 for sizes on and points off.
TEST(UseByteSizesTest, OnlyWithSizesOnAndPointsOff) {
  const struct {
    bool size, points, bytes;
  } cases[] = {
      {true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    StatusRecord status;
    status.sizeColumnFlag = c.size;
    status.pointsColumnFlag = c.points;
    EXPECT_EQ(useByteSizes(status), c.bytes) << c.size << c.points;
  }
}

/// Writes a heading block to memory and returns the bytes.
std::string headingOf(const FileBaseRecord& base, bool byteSizes) {
  // The state is shared with the MemoryFile, so its bytes can still be read here after the writer
  // has taken the file.
  auto file = std::make_shared<MemoryFileState>();
  TextWriter list(std::make_unique<MemoryFile>(file));
  writeBaseHeading(list, base, byteSizes);
  // Closed before the bytes are read, as the writer may still hold lines in its buffer.
  EXPECT_EQ(list.close(), 0);
  return file->bytes;
}

using testing::kByteColumns;
using testing::kPointsColumns;

// The underline is as long as the stripped name alone: "General <No-Ratio>" gets 7 dashes, not 18.
// The column constants stand for both column-heading lines with their line ends.
TEST(WriteBaseHeadingTest, WritesTheWholeBlock) {
  const struct {
    std::string name;
    bool noRatio, byteSizes;
    std::string block;
  } cases[] = {
      {"\x03"
       "1General",
       false, true, std::string("\r\n\r\nGeneral\r\n-------\r\n") + kByteColumns},
      {"\x03"
       "1General",
       true, false, std::string("\r\n\r\nGeneral <No-Ratio>\r\n-------\r\n") + kPointsColumns},
      // Byte 2 and "^" stay in the name and count in the underline.
      {"^A\x02"
       "B",
       false, true,
       std::string("\r\n\r\n^A\x02"
                   "B\r\n----\r\n") +
           kByteColumns},
      // A name of colour codes only: an empty name line and an empty underline.
      {"\x03"
       "1",
       true, false, std::string("\r\n\r\n <No-Ratio>\r\n\r\n") + kPointsColumns},
      {std::string(40, 'N'), false, true,
       "\r\n\r\n" + std::string(40, 'N') + "\r\n" + std::string(40, '-') + "\r\n" + kByteColumns},
  };
  for (const auto& c : cases) {
    FileBaseRecord base;
    base.name.assign(c.name);
    base.noRatio = c.noRatio;
    EXPECT_EQ(headingOf(base, c.byteSizes), c.block) << c.name;
  }
}

TEST(WriteFileLineTest, JoinsNameSizeDescriptionAndMarker) {
  FileEntryRecord entry;
  entry.fileName = "VELDIR10.ZIP";
  entry.description = "File lister";
  entry.blocks = 100;
  // Takes entry by reference, so the changes made to it between the checks below show in the next
  // line written.
  const auto lineOf = [&entry](bool byteSizes, bool marked) {
    auto file = std::make_shared<MemoryFileState>();
    TextWriter list(std::make_unique<MemoryFile>(file));
    writeFileLine(list, entry, byteSizes, marked);
    EXPECT_EQ(list.close(), 0);
    return file->bytes;
  };
  // Three blanks follow 12800: two fill the seven-place column and one parts it from the
  // description.
  EXPECT_EQ(lineOf(true, false), " VELDIR10.ZIP 12800   File lister\r\n");
  EXPECT_EQ(lineOf(false, true), " VELDIR10.ZIP 12  0   File lister(v)\r\n");
  entry.fileName = "A.TXT";
  entry.description = "";
  entry.offline = true;
  // With no description the line still ends in the blank that follows the size column.
  EXPECT_EQ(lineOf(false, false), " A.TXT Offline \r\n");
  // The longest line: 1 + 12 + 1 + 7 + 1 + 60 + 3 = 85 characters, with name and description at
  // full length and nothing cut.
  entry.fileName.assign(std::string(12, 'F'));
  entry.description.assign(std::string(60, 'D'));
  EXPECT_EQ(lineOf(true, true),
            " " + std::string(12, 'F') + " Offline " + std::string(60, 'D') + "(v)\r\n");
}

}  // namespace
}  // namespace veldir
