// The terminal conventions a sysop's environment sets, through the built binary on a
// pseudo-terminal: TERM unset, empty or "dumb" gets the transcript, as a pipe does, with no
// escape byte at all; NO_COLOR set and not empty gets the live screen with the same glyphs in
// the same places and no colour sequence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/control_sequence.h"
#include "support/program_process.h"
#include "support/screen_rows.h"
#include "support/terminal_process.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::runOnPseudoTerminal;
using testing::runProcess;
using testing::veldirBinary;

// Names in colours on a background, a blinking one, the byte form.
const char kBoard[] = R"(
status path="data/" size=1 points=0
base "\x02\x01\x03\x0EBlue ground" file="BLUE"
  entry "SKY     .ZIP" "Sky" blocks=100
base "\x03\x1CBlink" file="BLINK"
  entry "LAMP    .ARC" "Lamp" blocks=7
)";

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
  const testing::ReplayedScreen withColours = testing::replayedScreen(coloured.output);
  ASSERT_EQ(withColours.fault, "");
  ASSERT_EQ(withColours.rows, testing::rowsOf(piped.output));

  for (const std::string value : {"1", "0", "yes"}) {
    SCOPED_TRACE("NO_COLOR=" + value);
    const auto plain = runOnPseudoTerminal(veldirBinary(), {"FILES.TXT"}, board.path(), 80, 25, 60,
                                           {}, {"NO_COLOR=" + value});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(colourSequences(plain.output), std::vector<std::string>{});
    const testing::ReplayedScreen withoutColours =
        testing::replayedScreen(plain.output, Colours::kLeftOut);
    EXPECT_EQ(withoutColours.fault, "");
    EXPECT_EQ(withoutColours.rows, withColours.rows);
  }
  // Before the screen is first cleared the output is a stream where the shell's cursor is (the
  // usage screen, in colours of its own): no colour in it either.
  const auto usage =
      runOnPseudoTerminal(veldirBinary(), {"--help"}, board.path(), 80, 25, 60, {}, {"NO_COLOR=1"});
  EXPECT_EQ(usage.exitCode, 0);
  EXPECT_NE(usage.output.find("VELDIR listfile [prefile] [-options]"), std::string::npos);
  EXPECT_EQ(colourSequences(usage.output), std::vector<std::string>{});
  const auto colouredUsage =
      runOnPseudoTerminal(veldirBinary(), {"--help"}, board.path(), 80, 25, 60, {}, {});
  EXPECT_FALSE(colourSequences(colouredUsage.output).empty());
  // Set but empty, it asks for nothing.
  const auto empty = runOnPseudoTerminal(veldirBinary(), {"FILES.TXT"}, board.path(), 80, 25, 60,
                                         {}, {"NO_COLOR="});
  EXPECT_FALSE(colourSequences(empty.output).empty());
}

}  // namespace
}  // namespace veldir
