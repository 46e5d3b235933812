/*
 * Runs the shared text routines over tables of inputs and exact results: reading and writing
 * numbers, upper-casing, measuring visible width and fitting to it. Each input is first built into
 * a Text, so its 160-character cut is part of what is tested. A failing table row prints its
 * input, since one loop serves a whole table.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace veldir {
namespace {

TEST(TextToIntTest, NumberSyntax) {
  struct Case {
    std::string text;
    int expected;
  };
  // Results are the low 16 bits read as signed: 40000 - 65536 = -25536. Decimal overflow drops the
  // digit that does not fit: "2147483648" is cut to 214748364, hexadecimal CCCCCCC, whose low 16
  // bits are -13108.
  const Case cases[] = {
      {"42", 42},
      {"42 ", 42},
      {"12ab", 12},
      {"  7", 7},
      {"  -7  ", -7},
      {"", 0},
      {"   ", 0},
      {"x", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"-$", 0},
      {"- 5", 0},
      {"+5", 5},
      {"-5", -5},
      {"5-", 5},
      {"12 34", 12},
      {"0000000000000000000042", 42},
      {"$1F", 31},
      {"$1f", 31},
      {"$1G", 1},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$FFFF8000", -32768},
      // Leading zeros never push a set bit out of the 32.
      {"$000000000012", 18},
      {"$00000001F", 31},
      // The ninth significant digit would shift the 1 out: the text is cut before it.
      {"$123456789", 0x5678},
      {"40000", -25536},
      {"32768", -32768},
      {"65536", 0},
      {"99999", -31073},
      {"2147483647", -1},
      {"2147483648", -13108},
      {"-2147483647", 1},
      {"-2147483648", 13108},
      {"21474836470", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textToInt(Text(c.text)), c.expected) << '"' << c.text << '"';
}

// With 158 blanks the "3" is character 161 and is lost; with 157 all three digits fit.
TEST(TextToIntTest, ReadsOnlyTheFirst160Characters) {
  EXPECT_EQ(textToInt(Text(std::string(158, ' ') + "123")), 12);
  EXPECT_EQ(textToInt(Text(std::string(157, ' ') + "123")), 123);
}

TEST(BeginsWithNumberTest, TellsAZeroReadFromAZeroForWantOfANumber) {
  struct Case {
    std::string text;
    bool number;
  };
  // "$G" is cut to "$", which still has no digit, whereas " 7x" is cut to " 7".
  const Case cases[] = {
      {"0", true},    {"30", true},  {"l30", false}, {"", false},     {" ", false},
      {"-", false},   {"+", false},  {"$", false},   {"$G", false},   {"$0", true},
      {"-0", true},   {" 7x", true}, {"- 5", false}, {"--5", false},  {"12ab", true},
      {std::string(160, ' ') + "5", false},  // past what textToInt reads
  };
  for (const Case& c : cases)
    EXPECT_EQ(beginsWithNumber(Text(c.text)), c.number) << '"' << c.text << '"';
}

TEST(IntToTextTest, DecimalDigits) {
  EXPECT_EQ(intToText(0).view(), "0");
  EXPECT_EQ(intToText(-17).view(), "-17");
  EXPECT_EQ(intToText(2147483647).view(), "2147483647");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int.
  EXPECT_EQ(intToText(-2147483647 - 1).view(), "-2147483648");
}

// The backquote and "{" are the direct neighbours of "a" and "z", so they catch a range that is
// one too wide.
TEST(UpperCaseTextTest, OnlyAToZChange) {
  EXPECT_EQ(upperCaseText(Text("az`{AZ09\x82\x84!")).view(), "AZ`{AZ09\x82\x84!");
}

TEST(VisibleLengthTest, ColourCodesCountZero) {
  struct Case {
    std::string text;
    int expected;
  };
  // Codes pair from the left: in "^^^" the second "^" is the first one's value, and the third,
  // without a value, counts 1.
  const Case cases[] = {
      {"", 0},
      {"\x03"
       "Aab",
       2},
      {"^1Hello", 5},
      {"Hello^", 6},
      {"\x02\x01"
       "ab",
       4},
      {"^^^", 1},
      {"^\x03"
       "x",
       1},
      {"\x03", 1},
      {"^1^2", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(visibleLength(Text(c.text)), c.expected) << c.text;
}

TEST(FitToWidthTest, PadsOrCuts) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  // Cutting stops as soon as the width matches, so "^1ab" at width 0 keeps its code. A negative
  // width is never matched and empties the text. Widths 200 and 170 stop at 160 bytes, codes
  // included.
  const Case cases[] = {
      {"12", 7, "12     "},
      {"12345", 3, "123"},
      {"12", 2, "12"},
      {"^1ab", 1, "^1a"},
      {"^1ab", 0, "^1"},
      {"ab", 0, ""},
      {"^1a", 3, "^1a  "},
      // A blank after a trailing "^" completes a code: the first one lowers the visible length.
      {"a^", 3, "a^   "},
      // Cutting the "1" makes "^" count again before the cut goes on.
      {"ab^1", 1, "a"},
      {"hello", -1, ""},
      {"", -5, ""},
      {"", 0, ""},
      {"ab", 200, "ab" + std::string(158, ' ')},
      {"^1ab", 170, "^1ab" + std::string(156, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitToWidth(Text(c.text), static_cast<std::int16_t>(c.width)).str(), c.expected)
        << '"' << c.text << "\" width " << c.width;
  }
}

}  // namespace
}  // namespace veldir
