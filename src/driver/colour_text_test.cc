#include "driver/colour_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"

namespace veldir {
namespace {

struct ColourCase {
  std::string text;
  std::string drawn;                 // row 1, from column 1
  std::vector<TextAttribute> attrs;  // of each drawn character
  TextAttribute after;               // the attribute left
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.drawn;
}

class ColourTextTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTextTest, WritesTheTextInItsColours) {
  const ColourCase& c = GetParam();
  NoOutput output;
  Console console(output);
  writeColourText(console, c.text);
  const Screen& screen = console.screen();
  for (std::size_t i = 0; i < c.drawn.size(); ++i) {
    const Cell& cell = screen.cell(static_cast<int>(i) + 1, 1);
    EXPECT_EQ(cell.byte, static_cast<std::uint8_t>(c.drawn[i])) << "column " << i + 1;
    EXPECT_EQ(cell.attribute, c.attrs[i]) << "column " << i + 1;
  }
  EXPECT_EQ(screen.cursorColumn(), static_cast<int>(c.drawn.size()) + 1);
  EXPECT_EQ(screen.attribute(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Codes, ColourTextTest,
                         ::testing::Values(
                             // yellow A B, then C yellow on blue
                             ColourCase{std::string("\x03\x0E"
                                                    "AB\x02\x01"
                                                    "C"),
                                        "ABC",
                                        {14, 14, 0x1E},
                                        0x1E},
                             // the byte after a code byte is the colour, even a 3
                             ColourCase{std::string("\x03\x03X"), "X", {3}, 3},
                             // a code byte in the last position does nothing
                             ColourCase{std::string("X\x03"), "X", {14}, 14},
                             // 30 is 14 with blink
                             ColourCase{std::string("\x03\x1EX"), "X", {0x8E}, 0x8E},
                             // a background code keeps the foreground; byte 0 as a colour
                             ColourCase{
                                 std::string("\x02\x04Z\x02\x00Y", 6), "ZY", {0x4E, 0x0E}, 0x0E},
                             // plain text in the start-up attribute
                             ColourCase{"plain", "plain", {14, 14, 14, 14, 14}, 14}));

}  // namespace
}  // namespace veldir
