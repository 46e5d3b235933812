// The terminal conventions a sysop's environment sets, through the built binary on a
// pseudo-terminal: TERM unset, empty or "dumb" gets the transcript, as a pipe does, with no
// escape byte at all; NO_COLOR set and not empty gets the live screen with the same glyphs in
// the same places and no colour sequence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/board_folder.h"
#include "support/control_sequence.h"
#include "support/program_process.h"
#include "support/terminal_process.h"
#include "support/test_terminal.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::runOnPseudoTerminal;
using testing::runProcess;
using testing::veldirBinary;

// Names in colour codes, a hidden base, a missing directory file.
const char kBoard[] = R"(
status path="data/"
base "\x031General" file="GENERAL"
  entry "ALPHA   .ZIP" "First file" blocks=100
  entry "BETA    .ARC" "Second" blocks=7
base "\x032Hidden" file="HIDDEN" access="S90"
  entry "SECRET  .ZIP" "Never listed" blocks=1
base "\x033Ga\x034mes" file="GAMES"
  entry "CHESS   .ARC" "Chess" blocks=610
)";

/// What a terminal of 80 x 25 shows after the bytes of a live run: each row's glyphs without
/// trailing blanks, down to the last row that shows anything; the cursor as "row column".
struct Shown {
  std::vector<std::string> rows;
  std::string cursor;
  std::string fault;
};

Shown replayLive(const std::string& bytes, Colours colours) {
  TestTerminal terminal({80, 25}, nullptr, colours);
  Shown shown;
  shown.fault = terminal.replay(bytes);
  for (int r = 1; r <= 25; ++r) {
    std::string row;
    for (int c = 1; c <= 80; ++c)
      row += cp437Glyph(terminal.byteAt(c, r));
    while (row.ends_with(' '))
      row.pop_back();
    shown.rows.push_back(row);
  }
  while (!shown.rows.empty() && shown.rows.back().empty())
    shown.rows.pop_back();
  return shown;
}

/// The rows of a transcript.
std::vector<std::string> rowsOf(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    rows.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

/// The bytes with each carriage return and line feed the terminal's output translation makes
/// of a line feed turned back into the line feed.
std::string withLineFeeds(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

/// The select-graphic-rendition sequences of bytes that set anything but a reset.
std::vector<std::string> colourSequences(const std::string& bytes) {
  std::vector<std::string> found;
  for (std::size_t i = bytes.find('\x1b'); i != std::string::npos; i = bytes.find('\x1b', i)) {
    const std::size_t start = i;
    const std::optional<ControlSequence> sequence = readControlSequence(bytes, i);
    if (!sequence) {
      found.push_back("unreadable sequence at " + std::to_string(start));
      ++i;
      continue;
    }
    if (sequence->final != 'm') continue;
    for (const int parameter : sequence->parameters) {
      if (parameter != 0) {
        found.push_back(bytes.substr(start + 1, i - start - 1));
        break;
      }
    }
  }
  return found;
}

TEST(TerminalConventions, ATermThatTakesNoEscapeSequenceGetsTheTranscript) {
  BoardFolder board(kBoard);
  const auto piped = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  ASSERT_EQ(piped.exitCode, 0);
  const std::string list = board.readFile("FILES.TXT");
  struct TermCase {
    std::string environment;  // "NAME=value" sets it, "NAME" alone removes it
    bool live;
  };
  const TermCase cases[] = {
      {"TERM=dumb", false},
      {"TERM=", false},
      {"TERM", false},
      {"TERM=xterm", true},  // the live screen, so that the cases above tell something
  };
  for (const TermCase& c : cases) {
    SCOPED_TRACE(c.environment);
    const auto run = runOnPseudoTerminal(veldirBinary(), {"FILES.TXT"}, board.path(), 80, 25, 60,
                                         {}, {c.environment});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(board.readFile("FILES.TXT"), list);
    if (c.live) {
      EXPECT_NE(run.output.find('\x1b'), std::string::npos);
      continue;
    }
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    EXPECT_EQ(withLineFeeds(run.output), piped.output);
  }
}

TEST(TerminalConventions, NoColorDrawsTheSameCellsWithoutColour) {
  BoardFolder board(kBoard);
  const auto piped = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  ASSERT_EQ(piped.exitCode, 0);
  const auto coloured =
      runOnPseudoTerminal(veldirBinary(), {"FILES.TXT"}, board.path(), 80, 25, 60, {}, {});
  ASSERT_EQ(coloured.exitCode, 0);
  ASSERT_FALSE(colourSequences(coloured.output).empty());
  const Shown withColours = replayLive(coloured.output, Colours::kShown);
  ASSERT_EQ(withColours.fault, "");
  ASSERT_EQ(withColours.rows, rowsOf(piped.output.substr(0, piped.output.size() - 1)));

  for (const std::string value : {"1", "0", "yes"}) {
    SCOPED_TRACE("NO_COLOR=" + value);
    const auto plain = runOnPseudoTerminal(veldirBinary(), {"FILES.TXT"}, board.path(), 80, 25, 60,
                                           {}, {"NO_COLOR=" + value});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(colourSequences(plain.output), std::vector<std::string>{});
    const Shown withoutColours = replayLive(plain.output, Colours::kLeftOut);
    EXPECT_EQ(withoutColours.fault, "");
    EXPECT_EQ(withoutColours.rows, withColours.rows);
  }
  // Set but empty, it asks for nothing.
  const auto empty = runOnPseudoTerminal(veldirBinary(), {"FILES.TXT"}, board.path(), 80, 25, 60,
                                         {}, {"NO_COLOR="});
  EXPECT_FALSE(colourSequences(empty.output).empty());
}

}  // namespace
}  // namespace veldir
