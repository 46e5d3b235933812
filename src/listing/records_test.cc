/*
 * Checks the decoders of file bases, file entries, entry counts and extended descriptions against
 * records built in memory, with no file opened. Each test lays bytes into a Bytes buffer of the
 * exact record size, hands its array to a decoder as a fixed-size span and compares the decoded
 * fields. Filler bytes around the fields make a read that strays show up as wrong text. The
 * extended description is a view into the buffer, so that buffer has to outlive it.
 */
#include "listing/records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldir {
namespace {

// The decoders' own test: records laid out byte by byte at their offsets, so a wrong offset,
// width or byte order shows here and not only as a wrong listing.

template <std::size_t N>
struct Bytes {
  // Zeroed, so a test that sets only a few bytes has empty strings and clear flags elsewhere.
  std::array<std::uint8_t, N> b{};
  /// A length byte at offset, then text.
  void string(std::size_t offset, std::uint8_t length, std::string_view text) {
    // The length is given apart from the text so that it can disagree with it, as a damaged
    // record's would.
    b[offset] = length;
    for (std::size_t i = 0; i < text.size(); ++i)
      b[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
  }
  // Fills from up to but not including to.
  void fill(std::size_t from, std::size_t to, char c) {
    for (std::size_t i = from; i < to; ++i)
      b[i] = static_cast<std::uint8_t>(c);
  }
};

TEST(DecodeFileBaseRecordTest, ReadsEveryField) {
  Bytes<kFileBaseRecordSize> r;
  r.fill(0, kFileBaseRecordSize, '#');  // bytes not read, and those past each string's end
  // The literal is split because a hex escape takes in every hex digit after it: joined, \x031
  // would be the single byte 0x31. The length 9 counts both colour bytes and the seven letters.
  r.string(0, 9,
           "\x03"
           "1General");
  r.string(41, 7, "GENERAL");
  r.b[163] = 0x01;
  r.string(164, 3, "s20");
  const FileBaseRecord base = decodeFileBaseRecord(r.b);
  EXPECT_EQ(base.name.view(),
            "\x03"
            "1General");
  EXPECT_EQ(base.fileName.view(), "GENERAL");
  EXPECT_TRUE(base.noRatio);
  EXPECT_EQ(base.accessCondition.view(), "s20");
}

TEST(DecodeFileBaseRecordTest, OnlyBitZeroIsNoRatio) {
  Bytes<kFileBaseRecordSize> r;
  // Every bit except bit 0 is set.
  r.b[163] = 0xFE;
  EXPECT_FALSE(decodeFileBaseRecord(r.b).noRatio);
}

TEST(DecodeFileBaseRecordTest, LengthsPastTheFieldAreCutToItsCapacity) {
  Bytes<kFileBaseRecordSize> r;
  r.fill(0, kFileBaseRecordSize, 'x');
  // Each string's characters get their own letter, so text running into a neighbouring field would
  // differ from the expected run.
  r.fill(1, 41, 'n');
  r.fill(42, 163, 'f');
  r.fill(165, 237, 'a');
  // One more than the 40 characters the field holds; uncut, the name would take in byte 41, the
  // next string's length.
  r.b[0] = 41;
  r.b[41] = 200;
  // Uncut, 255 characters from offset 165 would run far past the record's 237 bytes.
  r.b[164] = 255;
  const FileBaseRecord base = decodeFileBaseRecord(r.b);
  EXPECT_EQ(base.name.view(), std::string(40, 'n'));
  EXPECT_EQ(base.fileName.view(), std::string(121, 'f'));
  EXPECT_EQ(base.accessCondition.view(), std::string(72, 'a'));
}

TEST(DecodeFileEntryRecordTest, ReadsEveryField) {
  Bytes<kFileEntryRecordSize> r;
  r.fill(0, kFileEntryRecordSize, '#');
  r.string(0, 12, "VELDIR10.ZIP");
  r.string(13, 11, "File lister");
  r.b[74] = 0xFB;  // -5
  r.b[75] = 0xFF;
  r.b[79] = 0x00;  // -32768
  r.b[80] = 0x80;
  r.b[131] = 0x78;  // 0x12345678
  r.b[132] = 0x56;
  r.b[133] = 0x34;
  r.b[134] = 0x12;
  // Sets all bits but 0x02, so offline alone must come out false while the unused upper bits
  // change nothing.
  r.b[135] = 0x01 | 0x04 | 0xF8;
  const FileEntryRecord entry = decodeFileEntryRecord(r.b);
  EXPECT_EQ(entry.fileName.view(), "VELDIR10.ZIP");
  EXPECT_EQ(entry.description.view(), "File lister");
  EXPECT_EQ(entry.filePoints, -5);
  EXPECT_EQ(entry.blocks, -32768);
  EXPECT_EQ(entry.verboseIndex, 0x12345678);
  EXPECT_TRUE(entry.notValidated);
  EXPECT_FALSE(entry.offline);
  EXPECT_TRUE(entry.resumeLater);
}

TEST(DecodeFileEntryRecordTest, FlagsAndIndexOneByOne) {
  const struct {
    std::uint8_t flags;
    bool notValidated, offline, resumeLater;
  } cases[] = {{0x00, false, false, false},
               {0x01, true, false, false},
               {0x02, false, true, false},
               {0x04, false, false, true},
               {0xF8, false, false, false}};
  for (const auto& c : cases) {
    Bytes<kFileEntryRecordSize> r;
    r.b[135] = c.flags;
    // Four 0xFF bytes are -1 as a signed 32-bit integer, which is kNoVerbose.
    r.b[131] = r.b[132] = r.b[133] = r.b[134] = 0xFF;
    const FileEntryRecord entry = decodeFileEntryRecord(r.b);
    // The braces to int make a failure print the flags as a number; a std::uint8_t would be
    // streamed as a character.
    EXPECT_EQ(entry.notValidated, c.notValidated) << int{c.flags};
    EXPECT_EQ(entry.offline, c.offline) << int{c.flags};
    EXPECT_EQ(entry.resumeLater, c.resumeLater) << int{c.flags};
    EXPECT_EQ(entry.verboseIndex, kNoVerbose);
  }
}

TEST(DecodeFileEntryRecordTest, LengthsPastTheFieldAreCutToItsCapacity) {
  Bytes<kFileEntryRecordSize> r;
  r.fill(1, 13, 'f');
  r.fill(14, 74, 'd');
  r.fill(74, kFileEntryRecordSize, 'x');
  // One past the capacity of 12; byte 13 is already the description's length.
  r.b[0] = 13;
  r.b[13] = 255;
  const FileEntryRecord entry = decodeFileEntryRecord(r.b);
  EXPECT_EQ(entry.fileName.view(), std::string(12, 'f'));
  EXPECT_EQ(entry.description.view(), std::string(60, 'd'));
}

TEST(DecodeEntryCountTest, ReadsTheHeadersSignedCount) {
  const struct {
    std::uint8_t low, high;
    std::int16_t count;
  } cases[] = {{3, 0, 3}, {0x10, 0x27, 10000}, {0xFF, 0x7F, 32767}, {0xFF, 0xFF, -1}};
  for (const auto& c : cases) {
    Bytes<kFileEntryRecordSize> r;
    r.fill(0, kFileEntryRecordSize, 'x');
    // Low byte first: 0x10 and 0x27 make 0x2710, which is 10000. Two 0xFF bytes give -1, passed on
    // unchanged.
    r.b[79] = c.low;
    r.b[80] = c.high;
    EXPECT_EQ(decodeEntryCount(r.b), c.count);
  }
}

TEST(DecodeVerboseRecordTest, ReadsFourLinesOf51Bytes) {
  Bytes<kVerboseRecordSize> r;
  r.fill(0, kVerboseRecordSize, '#');
  r.string(0, 5, "first");
  // A zero length gives an empty line even though 50 filler characters follow it.
  r.string(51, 0, "");
  r.string(102, 50, std::string(50, 'c'));
  r.string(153, 255, std::string(50, 'd'));  // cut to the line's 50
  const VerboseRecord record = decodeVerboseRecord(r.b);
  EXPECT_EQ(record.line(0), "first");
  EXPECT_EQ(record.line(1), "");
  EXPECT_EQ(record.line(2), std::string(50, 'c'));
  EXPECT_EQ(record.line(3), std::string(50, 'd'));
  // The lines are read where they lie: a change to the bytes shows in them.
  r.string(0, 3, "new");
  EXPECT_EQ(record.line(0), "new");
  // A record made with no bytes gives an empty line.
  EXPECT_EQ(VerboseRecord().line(0), "");
}

}  // namespace
}  // namespace veldir
