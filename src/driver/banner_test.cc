/*
 * Draws the banner on a console and inspects the screen model it leaves: text, attributes and
 * cursor. Names of ordinary, row-filling and excessive length show how wrapping moves the rows
 * below.
 */
#include "driver/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"
#include "support/banner_text.h"
#include "support/in_process_run.h"

namespace veldir {
namespace {

using testing::rowText;

TEST(Banner, DrawsRowsOneToSixInTheirColours) {
  NoOutput output;
  Console console(output);
  // Text already on the screen shows that the banner clears it first; otherwise row 1 would not
  // match.
  console.write("left from before");
  showBanner(console, "FILES.TXT");
  const Screen& screen = console.screen();
  const std::vector<std::string> rows = testing::bannerRows("FILES.TXT");
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(rowText(screen, static_cast<int>(r) + 1), rows[r]) << "row " << r + 1;
  EXPECT_EQ(rowText(screen, 7), "");
  EXPECT_EQ(screen.cell(1, 1).attribute, 9);
  EXPECT_EQ(screen.cell(1, 2).attribute, 9);
  // Row 3: "Call " 14, "The " 4, "Wyvern " 15, "BBS:    " 9, the number and "2400 baud" 14.
  const std::string colours = "eeeee4444fffffff99999999eeeeeeeeeeeeeeeeeeeeeeeeeee";
  // Each character of the string is one column's attribute as a hex digit, so "e" is 14 and "f" is
  // 15. Columns count from 1, hence the i + 1.
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int expected = std::stoi(std::string(1, colours[i]), nullptr, 16);
    EXPECT_EQ(screen.cell(static_cast<int>(i) + 1, 3).attribute, expected) << "column " << i + 1;
  }
  EXPECT_EQ(screen.cell(1, 5).attribute, 11);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cursorRow(), 7);
  EXPECT_EQ(screen.attribute(), 11);
}

TEST(Banner, ALongListFileNamePushesTheScanToRowEight) {
  NoOutput output;
  Console console(output);
  const std::string name(64, 'N');  // "Outputting to " + quotes + 64 = 80 characters
  showBanner(console, name);
  // Exactly 80 characters fill row 5 and wrap the cursor to row 6. The two line ends then move it
  // to rows 7 and 8, one further than with a short name.
  EXPECT_EQ(rowText(console.screen(), 5), "Outputting to \"" + name + "\"");
  EXPECT_EQ(rowText(console.screen(), 6), "");
  EXPECT_EQ(console.screen().cursorRow(), 8);
  EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST(Banner, ShowsAtMost255CharactersOfTheName) {
  NoOutput output;
  Console console(output);
  showBanner(console, std::string(300, 'n'));
  // 14 + 1 + 255 + 1 = 271 characters: rows 5, 6, 7 full, 31 on row 8, then two line ends.
  EXPECT_EQ(rowText(console.screen(), 8), std::string(30, 'n') + "\"");
  // The last piece of the name ends on row 8, and the two line ends lead to row 10.
  EXPECT_EQ(console.screen().cursorRow(), 10);
}

}  // namespace
}  // namespace veldir
