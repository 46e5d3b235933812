/*
 * Drives the Screen model through short scripts of operations and compares the state they leave.
 * Each table entry runs on a new Screen, and the parameterized test then checks the text of all 25
 * rows, the attributes of chosen cells, the cursor and the current attribute. The scroll handler
 * and the clear count are not part of that state and have tests of their own.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_identifier.h"

namespace veldir {
namespace {

/// The bytes of a row without its trailing spaces.
std::string rowText(const Screen& s, int row) {
  std::string text = s.rowBytes(row);
  // Only spaces are cut, so a drawn NUL or other control byte at the end still counts; drawn
  // trailing spaces look the same as blanks.
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

struct RowText {
  int row;
  std::string text;
};

struct CellAttribute {
  int column;
  int row;
  TextAttribute attribute;
};

// Entries are filled in by position: after the rows and cells come the final cursor column, cursor
// row and current attribute.
struct ScreenCase {
  const char* name;
  std::function<void(Screen&)> run;
  std::vector<RowText> rows;  // every row not listed must be blank
  std::vector<CellAttribute> cells;
  int column;
  int row;
  TextAttribute attribute;
};

// Must stay above kCases, whose initializers copy it: within one source file such objects are
// constructed in order of definition.
const std::string k80(80, 'x');

// The wrap happens as soon as column 80 is drawn: 80 glyphs leave the cursor at column 1 of row 2,
// so a line end after them reaches row 3.
const ScreenCase kCases[] = {
    {"fresh screen", [](Screen&) {}, {}, {{1, 1, 14}, {80, 25, 14}}, 1, 1, 14},
    {"carriage return and line feed",
     [](Screen& s) { s.write("AB\r\nC"); },
     {{1, "AB"}, {2, "C"}},
     {},
     2,
     2,
     14},
    {"line feed keeps the column",
     [](Screen& s) { s.write("AB\nC"); },
     {{1, "AB"}, {2, "  C"}},
     {},
     4,
     2,
     14},
    {"carriage return alone overwrites",
     [](Screen& s) { s.write("ABC\rX"); },
     {{1, "XBC"}},
     {},
     2,
     1,
     14},
    {"80 characters wrap to the next row",
     [](Screen& s) { s.write(k80); },
     {{1, k80}},
     {},
     1,
     2,
     14},
    {"line end after 80 characters goes one row further",
     [](Screen& s) { s.write(k80 + "\r\n"); },
     {{1, k80}},
     {},
     1,
     3,
     14},
    {"81st character starts the next row",
     [](Screen& s) { s.write(k80 + "y"); },
     {{1, k80}, {2, "y"}},
     {},
     2,
     2,
     14},
    {"wrap on row 25 scrolls",
     [](Screen& s) {
       // The 80th glyph wraps on row 25, which scrolls: the full row moves up to 24 and "top" is
       // lost from row 1.
       s.write("top");
       s.moveCursor(1, 25);
       s.write(k80);
     },
     {{24, k80}},
     {},
     1,
     25,
     14},
    {"line feed at the bottom scrolls in the current attribute",
     [](Screen& s) {
       // Four glyphs from column 5 leave the cursor at column 9, which the line feed keeps. Only
       // the new bottom row takes 0x1E (background 1 shifted to 0x10, plus 14); the row moved up
       // to 24 keeps 14.
       s.moveCursor(1, 2);
       s.write("second");
       s.moveCursor(5, 25);
       s.write("last");
       s.setBackground(1);
       s.write("\n");
     },
     {{1, "second"}, {24, "    last"}},
     {{1, 25, 0x1E}, {80, 25, 0x1E}, {5, 24, 14}},
     9,
     25,
     0x1E},
    {"moves outside the window are ignored",
     [](Screen& s) {
       // Only this move is valid; each later one breaks a limit and must leave the cursor at 7, 3.
       s.moveCursor(7, 3);
       s.moveCursor(81, 5);
       s.moveCursor(0, 5);
       s.moveCursor(5, 26);
       s.moveCursor(5, 0);
       s.moveCursor(-1, -1);
     },
     {},
     {},
     7,
     3,
     14},
    {"moves to the corners", [](Screen& s) { s.moveCursor(80, 25); }, {}, {}, 80, 25, 14},
    {"foreground 30 is yellow with blink",
     [](Screen& s) { s.setForeground(30); },
     {},
     {},
     1,
     1,
     0x8E},
    {"foreground keeps the background",
     [](Screen& s) {
       s.setBackground(2);
       s.setForeground(4);
     },
     {},
     {},
     1,
     1,
     0x24},
    {"foreground 16 is black with blink",
     [](Screen& s) { s.setForeground(16); },
     {},
     {},
     1,
     1,
     0x80},
    {"foreground below 16 clears blink",
     [](Screen& s) {
       s.setForeground(31);
       s.setForeground(1);
     },
     {},
     {},
     1,
     1,
     0x01},
    {"foreground of a negative colour is taken as its byte",
     [](Screen& s) {
       // -1 becomes the byte 255: foreground 15 and, being at least 16, blink. With background 3
       // that is 0x30 + 0x0F + 0x80 = 0xBF.
       s.setBackground(3);
       s.setForeground(-1);
     },
     {},
     {},
     1,
     1,
     0xBF},
    {"background 9 is taken modulo 8 and keeps the foreground",
     [](Screen& s) { s.setBackground(9); },
     {},
     {},
     1,
     1,
     0x1E},
    {"background keeps blink",
     [](Screen& s) {
       // 30 gives 0x8E, and 15 modulo 8 is 7, so 0x70 is added to make 0xFE.
       s.setForeground(30);
       s.setBackground(15);
     },
     {},
     {},
     1,
     1,
     0xFE},
    {"text is drawn in the current attribute",
     [](Screen& s) {
       s.write("a");
       s.setForeground(12);
       s.write("b");
     },
     {{1, "ab"}},
     {{1, 1, 14}, {2, 1, 12}, {3, 1, 14}},
     3,
     1,
     12},
    {"clear to end of line keeps the cursor",
     [](Screen& s) {
       // The cell under the cursor is cleared too, so "C" at column 3 goes and only "AB" stays.
       s.write("ABCDEF\r\nnext");
       s.moveCursor(3, 1);
       s.setBackground(4);
       s.clearToEndOfLine();
     },
     {{1, "AB"}, {2, "next"}},
     {{2, 1, 14}, {3, 1, 0x4E}, {80, 1, 0x4E}, {5, 2, 14}},
     3,
     1,
     0x4E},
    {"clear screen blanks in the current attribute",
     [](Screen& s) {
       s.write("text\r\nmore");
       s.setBackground(1);
       s.clearScreen();
     },
     {},
     {{1, 1, 0x1E}, {80, 25, 0x1E}},
     1,
     1,
     0x1E},
    {"control bytes other than 10 and 13 are glyphs",
     [](Screen& s) { s.write(std::string("\x07\x08\x00\xFF\x1B", 5)); },
     {{1, std::string("\x07\x08\x00\xFF\x1B", 5)}},
     {},
     6,
     1,
     14},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase; a failure then prints the case's name instead of its raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.name;
}

class ScreenCaseTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenCaseTest, EndsInExpectedState) {
  const ScreenCase& c = GetParam();
  Screen s;
  c.run(s);
  for (int r = 1; r <= kScreenRows; ++r) {
    // Stays empty for a row the case does not list, so stray text anywhere on the screen fails.
    std::string expected;
    for (const RowText& row : c.rows) {
      if (row.row == r) expected = row.text;
    }
    EXPECT_EQ(rowText(s, r), expected) << "row " << r;
  }
  for (const CellAttribute& cell : c.cells) {
    EXPECT_EQ(s.cell(cell.column, cell.row).attribute, cell.attribute)
        << "cell " << cell.column << "," << cell.row;
  }
  EXPECT_EQ(s.cursorColumn(), c.column);
  EXPECT_EQ(s.cursorRow(), c.row);
  EXPECT_EQ(s.attribute(), c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Screen, ScreenCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& test) {
                           return testing::caseIdentifier(test.param.name);
                         });

TEST(ScreenTest, ScrollHandlerSeesEachRowBeforeItLeaves) {
  Screen s;
  std::vector<std::string> gone;
  // The row is copied out during the call, because the screen overwrites its storage as soon as
  // the handler returns.
  s.onScroll([&](const ScreenRow& row) {
    std::string text;
    for (const Cell& c : row)
      text.push_back(static_cast<char>(c.byte));
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    gone.push_back(text);
  });
  // The first 24 line ends bring the cursor to row 25; the last three each scroll one row off, and
  // L27 ends on row 24 above a blank row.
  for (int i = 1; i <= 27; ++i)
    s.write("L" + std::to_string(i) + "\r\n");
  EXPECT_EQ(gone, (std::vector<std::string>{"L1", "L2", "L3"}));
  EXPECT_EQ(rowText(s, 1), "L4");
  EXPECT_EQ(rowText(s, 24), "L27");
  EXPECT_EQ(rowText(s, 25), "");
}

TEST(ScreenTest, CountsClears) {
  Screen s;
  EXPECT_EQ(s.clearCount(), 0);
  s.clearScreen();
  s.clearScreen();
  EXPECT_EQ(s.clearCount(), 2);
}

}  // namespace
}  // namespace veldir
