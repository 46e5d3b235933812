/*
 * Checks the renderer by replaying its bytes on a simulated terminal and comparing the result with
 * the wanted screen. The glyphs drawn are also counted against a separate tally of differing
 * cells, which catches needless drawing as well as missing drawing. Hand-made and seeded random
 * frame pairs go through these checks at several terminal sizes, while a few tests pin the exact
 * bytes.
 */
#include "screen/terminal_render.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "support/test_terminal.h"

namespace veldir {
namespace {

/// Replays renderFrame(last, next) on a terminal showing last and checks it then shows next.
/// Returns the number of glyphs drawn.
int checkRender(const Screen* last, const Screen& next, TerminalSize size) {
  const std::string bytes = renderFrame(last, next, size);
  // The simulated terminal starts out showing last; with a null last its content is unknown, and
  // the bytes alone must produce next.
  TestTerminal terminal(size, last);
  const std::string fault = terminal.replay(bytes);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(terminal.differenceFrom(next), "");
  return terminal.glyphsDrawn();
}

/// The cells that look different between two frames, inside size.
int changedCells(const Screen& a, const Screen& b, TerminalSize size) {
  int changed = 0;
  for (int r = 1; r <= std::min(size.rows, kScreenRows); ++r) {
    for (int c = 1; c <= std::min(size.columns, kScreenColumns); ++c) {
      const Cell& x = a.cell(c, r);
      const Cell& y = b.cell(c, r);
      // For unequal bytes the OR is 32 only for the pair 0 and 32 or when both lie within bit 5,
      // which is that same pair; 'a' with 32 gives 97.
      const bool sameByte = x.byte == y.byte || (x.byte | y.byte) == 32;  // 0 and 32 alike
      if (!sameByte || x.attribute != y.attribute) ++changed;
    }
  }
  return changed;
}

// before prepares an empty screen and change is applied to a copy of it, so the two frames differ
// only by what change does.
struct FramePair {
  const char* name;
  std::function<void(Screen&)> before;
  std::function<void(Screen&)> change;
};

const FramePair kPairs[] = {
    {"nothing changes", [](Screen& s) { s.write("steady"); }, [](Screen&) {}},
    {"one cell", [](Screen& s) { s.write("abc"); },
     [](Screen& s) {
       s.moveCursor(2, 1);
       s.write("X");
     }},
    {"attribute of one cell", [](Screen& s) { s.write("abc"); },
     [](Screen& s) {
       s.moveCursor(2, 1);
       // The same letter is written again in another colour, so the cell counts as changed by its
       // attribute alone.
       s.setForeground(12);
       s.write("b");
     }},
    {"only the current attribute", [](Screen&) {}, [](Screen& s) { s.setBackground(4); }},
    {"only the cursor", [](Screen&) {}, [](Screen& s) { s.moveCursor(40, 12); }},
    {"byte 0 and blank look alike", [](Screen& s) { s.write("a b"); },
     [](Screen& s) {
       s.moveCursor(2, 1);
       // The explicit length is needed because a plain literal would end at the zero byte and
       // write nothing.
       s.write(std::string(1, '\0'));
       s.moveCursor(1, 1);
     }},
    {"scrolled up",
     [](Screen& s) {
       // The lines leave the cursor on the bottom row, so the single line feed in change scrolls
       // the text.
       for (int i = 0; i < 25; ++i)
         s.write("row " + std::to_string(i) + "\r\n");
     },
     [](Screen& s) { s.write("\n"); }},
    {"cleared in a colour", [](Screen& s) { s.write("text"); },
     [](Screen& s) {
       s.setBackground(1);
       s.clearScreen();
     }},
    {"control bytes and high glyphs", [](Screen&) {},
     [](Screen& s) { s.write(std::string("\x1b[2J\x07\x08\x00\x7f\x9b\xc4\xff", 11)); }},
    {"bottom right corner", [](Screen&) {},
     [](Screen& s) {
       // A glyph in column 80 of an 80-column terminal leaves the cursor unknown to the renderer,
       // so the final position has to be sent outright.
       s.moveCursor(80, 25);
       s.setForeground(30);
       s.write("Z");
     }},
    {"banner in colours", [](Screen&) {},
     [](Screen& s) {
       s.clearScreen();
       // Four foregrounds in turn share each background from 0 to 7, and the 64 glyphs fit on one
       // 80-column row.
       for (int colour = 0; colour < 32; ++colour) {
         s.setForeground(colour);
         s.setBackground(colour / 4);
         s.write("\xdb\xc4");
       }
     }},
};

// The exact screen size, a larger terminal, one row short, one column short, a small window and a
// single cell.
const TerminalSize kSizes[] = {{80, 25}, {132, 43}, {80, 24}, {79, 25}, {40, 10}, {1, 1}};

TEST(RenderFrameTest, FramePairs) {
  for (const FramePair& pair : kPairs) {
    for (const TerminalSize size : kSizes) {
      SCOPED_TRACE(std::string(pair.name) + " on " + std::to_string(size.columns) + "x" +
                   std::to_string(size.rows));
      Screen last;
      pair.before(last);
      Screen next = last;
      pair.change(next);
      EXPECT_EQ(checkRender(&last, next, size), changedCells(last, next, size));
      // With nothing known, each visible cell is drawn once: 2000 at 132x43, 400 at 40x10.
      const int all = std::min(size.columns, 80) * std::min(size.rows, 25);
      EXPECT_EQ(checkRender(nullptr, next, size), all);
    }
  }
}

TEST(RenderFrameTest, NothingChangedSendsNothing) {
  Screen s;
  s.write("same");
  // The pen is no longer the startup one, yet nothing may be sent, since last already carries this
  // attribute.
  s.setForeground(3);
  EXPECT_EQ(renderFrame(&s, s, {80, 25}), "");
}

TEST(RenderFrameTest, OneChangedCellIsOnePositionedGlyph) {
  Screen last;
  last.write("abc");
  Screen next = last;
  next.moveCursor(2, 1);
  // The cursor was at 4,1 in last and is at 3,1 in next, which is where drawing one glyph at
  // column 2 leaves it.
  next.write("\xc4");
  // Drawn at 2,1 in the unchanged pen; the cursor is then already where next has it.
  EXPECT_EQ(renderFrame(&last, next, {80, 25}), "\x1b[1;2H─");
}

TEST(RenderFrameTest, ColoursMapToAnsi) {
  struct Case {
    TextAttribute attribute;
    const char* sgr;
  };
  // In 0xE0 the background bits are 6, which maps to 3 and gives 43, and the top bit adds the 5
  // for blink.
  const Case cases[] = {{0x07, "\x1b[0;37;40m"}, {0x01, "\x1b[0;34;40m"}, {0x04, "\x1b[0;31;40m"},
                        {0x03, "\x1b[0;36;40m"}, {0x06, "\x1b[0;33;40m"}, {0x0E, "\x1b[0;93;40m"},
                        {0x1F, "\x1b[0;97;44m"}, {0x4A, "\x1b[0;92;41m"}, {0xE0, "\x1b[0;30;43;5m"},
                        {0x08, "\x1b[0;90;40m"}};
  for (const Case& c : cases) {
    std::string out;
    appendAttribute(out, c.attribute);
    EXPECT_EQ(out, c.sgr) << int{c.attribute};
  }
}

TEST(RenderFrameTest, LeavesCellsOutsideTheScreenAlone) {
  Screen next;
  next.write("x");
  const TerminalSize size{90, 30};
  TestTerminal terminal(size, nullptr);
  ASSERT_EQ(terminal.replay(renderFrame(nullptr, next, size)), "");
  // Column 81 and row 26 are the first outside the screen; '?' there means no glyph was drawn on
  // them.
  EXPECT_EQ(terminal.byteAt(81, 1), '?');
  EXPECT_EQ(terminal.byteAt(1, 26), '?');
  EXPECT_EQ(terminal.byteAt(1, 1), 'x');
}

/// A frame built the way the program builds them: text, moves, colours, clears.
void scribble(Screen& s, std::mt19937& rng, int operations) {
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < operations; ++i) {
    const int what = pick(rng);
    // Out of 100 picks, 55 write text, 20 move, 10 and 9 set the colours, 4 clear a line and 2
    // clear the screen, so clears seldom wipe out what was built up.
    if (what < 55) {
      std::string text(static_cast<std::size_t>(pick(rng) % 30 + 1), ' ');
      for (char& c : text)
        c = static_cast<char>(byte(rng));
      s.write(text);
    } else if (what < 75) {
      // Columns run from 0 to 81 and rows from 0 to 26, one past each edge, so moves outside the
      // screen are tried too.
      s.moveCursor(pick(rng) % 82, pick(rng) % 27);
    } else if (what < 85) {
      s.setForeground(byte(rng));
    } else if (what < 94) {
      s.setBackground(byte(rng));
    } else if (what < 98) {
      s.clearToEndOfLine();
    } else {
      s.clearScreen();
    }
  }
}

/// The cells whose glyphs differ between two frames, inside size.
int changedGlyphs(const Screen& a, const Screen& b, TerminalSize size) {
  // Attributes are ignored because this is the count expected with colours left out, where a cell
  // that changed only in colour is not redrawn.
  int changed = 0;
  for (int r = 1; r <= std::min(size.rows, kScreenRows); ++r) {
    for (int c = 1; c <= std::min(size.columns, kScreenColumns); ++c) {
      const std::uint8_t x = a.cell(c, r).byte;
      const std::uint8_t y = b.cell(c, r).byte;
      if (x != y && (x | y) != 32) ++changed;  // 0 and 32 alike
    }
  }
  return changed;
}

/// Calls check with 400 pairs of frames built as the program builds them (the second a few
/// operations on from the first), each for a terminal of one of kSizes; stops at a failure.
void forRandomFramePairs(
    unsigned seed,
    const std::function<void(int, const Screen&, const Screen&, TerminalSize)>& check) {
  std::mt19937 rng(seed);
  // Both bounds of the distribution are inclusive, hence the minus one.
  std::uniform_int_distribution<int> sizeIndex(0, std::size(kSizes) - 1);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const TerminalSize size = kSizes[static_cast<std::size_t>(sizeIndex(rng))];
    Screen last;
    scribble(last, rng, 60);
    Screen next = last;
    // The second frame is 1 to 10 operations on: one in round 0, ten in round 9, then one again in
    // round 10.
    scribble(next, rng, round % 10 + 1);
    check(round, last, next, size);
    // One broken pair is enough to look into; going on could repeat the failure hundreds of times.
    if (testing::Test::HasFailure()) break;
  }
}

TEST(RenderFrameTest, WithoutColoursDrawsTheSameGlyphsAndNoAttribute) {
  // Colours and clears in colour included: the terminal must end up with next's glyphs and
  // cursor, having been sent no colour at all, and a cell whose colour alone changed is not
  // drawn again.
  forRandomFramePairs(20261223, [](int, const Screen& last, const Screen& next, TerminalSize size) {
    TestTerminal terminal(size, &last, Colours::kLeftOut);
    EXPECT_EQ(terminal.replay(renderFrame(&last, next, size, Colours::kLeftOut)), "");
    EXPECT_EQ(terminal.differenceFrom(next), "");
    EXPECT_EQ(terminal.glyphsDrawn(), changedGlyphs(last, next, size));
    // A second terminal with unknown content shows that a full draw also works without any
    // attribute sequence.
    TestTerminal fresh(size, nullptr, Colours::kLeftOut);
    EXPECT_EQ(fresh.replay(renderFrame(nullptr, next, size, Colours::kLeftOut)), "");
    EXPECT_EQ(fresh.differenceFrom(next), "");
  });
}

TEST(RenderFrameTest, RandomFramePairs) {
  forRandomFramePairs(20261222,
                      [](int round, const Screen& last, const Screen& next, TerminalSize size) {
                        EXPECT_EQ(checkRender(&last, next, size), changedCells(last, next, size));
                        // The full redraw runs in every eighth round, 50 of the 400.
                        if (round % 8 == 0) checkRender(nullptr, next, size);
                      });
}

}  // namespace
}  // namespace veldir
