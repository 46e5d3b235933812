// The live screen on a real terminal: the built binary inside tmux, on boards the board builder
// writes. What the pane shows is compared with the transcript of the same run through a pipe;
// its colours are read back from tmux's own SGR rendering of the pane. A small shell wrapper
// runs veldir, notes its exit code in a file, then waits (so the pane's cursor is still the one
// veldir left) and finally writes a marker, whose colours show the terminal's pen after the run.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "files/text_writer.h"
#include "support/banner_text.h"
#include "support/board_folder.h"
#include "support/control_sequence.h"
#include "support/demo_board.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"
#include "support/screen_rows.h"
#include "support/terminal_process.h"
#include "support/test_terminal.h"
#include "support/tmux_session.h"
#include "synthetic_board.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::rowsOf;
using testing::runOnPseudoTerminal;
using testing::runProcess;
using testing::TmuxSession;
using testing::veldirBinary;
using testing::waitUntil;

const std::string kMarker = "~run over~";

/// Runs "$@" after the control folder ($1): the exit code goes to $1/code; then it waits for
/// $1/go, writes the marker and sleeps, so the pane stays as the run left it. A Ctrl-C ends
/// veldir only, not the wrapper.
const std::string kWrapper =
    "trap : INT; control=$1; shift; \"$@\"; echo $? > \"$control/code\"; "
    "while [ ! -e \"$control/go\" ]; do sleep 0.02; done; printf '%s' '" +
    kMarker + "'; exec sleep 60";

/// The characters (UTF-8 sequences) of a row.
std::vector<std::string> charactersOf(const std::string& row) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(row[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    characters.push_back(row.substr(i, length));
    i += length;
  }
  return characters;
}

/// A cell of the pane as tmux renders it: the character and its SGR state; colours are ANSI
/// numbers 0 to 15 (8 to 15 the bright ones), -1 the terminal's default.
struct PaneCell {
  std::string character;
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
};

/// Reads `capture-pane -e -p`: text with SGR sequences, the state carrying over from row to row.
/// Fails the test on any other escape sequence.
std::vector<std::vector<PaneCell>> parseAttributed(const std::string& capture) {
  std::vector<std::vector<PaneCell>> rows;
  PaneCell pen;
  for (const std::string& line : rowsOf(capture)) {
    std::vector<PaneCell>& cells = rows.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] != '\x1b') {
        const std::string character = charactersOf(line.substr(i, 4)).front();
        pen.character = character;
        cells.push_back(pen);
        i += character.size();
        continue;
      }
      const std::optional<ControlSequence> sequence = readControlSequence(line, i);
      if (!sequence || sequence->final != 'm') {
        ADD_FAILURE() << "not an SGR sequence in the capture at " << line.substr(i);
        return rows;
      }
      const std::vector<int>& parameters = sequence->parameters;
      for (std::size_t p = 0; p < parameters.size(); ++p) {
        const int code = parameters[p];
        if (code == 0) {
          pen = {};
        } else if (code == 1) {
          pen.bold = true;
        } else if (code == 22) {
          pen.bold = false;
        } else if (code == 5) {
          pen.blink = true;
        } else if (code == 25) {
          pen.blink = false;
        } else if (code >= 30 && code <= 37) {
          pen.foreground = code - 30;
        } else if (code >= 90 && code <= 97) {
          pen.foreground = code - 90 + 8;
        } else if (code >= 40 && code <= 47) {
          pen.background = code - 40;
        } else if (code >= 100 && code <= 107) {
          pen.background = code - 100 + 8;
        } else if (code == 39) {
          pen.foreground = -1;
        } else if (code == 49) {
          pen.background = -1;
        } else if ((code == 38 || code == 48) && p + 2 < parameters.size() &&
                   parameters[p + 1] == 5) {
          (code == 38 ? pen.foreground : pen.background) = parameters[p + 2];
          p += 2;
        }
      }
    }
  }
  return rows;
}

/// The ANSI colour a PC colour is shown in: PC 1 blue is ANSI 4, PC 4 red is ANSI 1, and so
/// on; 8 to 15 are the bright forms.
int ansiColour(int pc) {
  constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[static_cast<std::size_t>(pc & 7)] + (pc & 8);
}

/// What a run in tmux left.
struct TerminalRun {
  int exitCode = -1;
  std::string screen;       // capture-pane -p once veldir has ended
  std::string attributed;   // the same with SGR sequences
  std::string cursor;       // "row column"
  std::string afterMarker;  // capture-pane -e -p once the wrapper has written the marker
};

/// Runs veldir with the arguments in folder inside tmux at columns x rows. whileRunning gets the
/// session once it has started (to wait for something and type keys).
TerminalRun runInTmux(const std::string& folder, const std::vector<std::string>& arguments,
                      int columns = 80, int rows = 25,
                      const std::function<void(TmuxSession&)>& whileRunning = {}) {
  ScratchDirectory control;
  std::vector<std::string> command = {"sh", "-c", kWrapper, "sh", control.path(), veldirBinary()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  TmuxSession session(command, folder, columns, rows);
  TerminalRun run;
  if (!session.started()) {
    ADD_FAILURE() << "tmux did not start";
    return run;
  }
  if (whileRunning) whileRunning(session);
  const bool ended = waitUntil([&] { return !control.readFile("code").empty(); }, 30);
  EXPECT_TRUE(ended) << "veldir did not end; the pane shows\n" << session.capture();
  if (!ended) return run;
  run.exitCode = std::stoi(control.readFile("code"));
  run.screen = session.capture();
  run.attributed = session.capture(true);
  run.cursor = session.cursor();
  control.writeFile("go", "");
  waitUntil([&] { return session.capture().find(kMarker) != std::string::npos; }, 10);
  run.afterMarker = session.capture(true);
  return run;
}

/// The row and column (from 1) where the marker stands in a capture, and its cells.
struct MarkerSpot {
  int row = 0;
  int column = 0;
  std::vector<PaneCell> cells;
};

MarkerSpot findMarker(const std::string& attributed) {
  const auto rows = parseAttributed(attributed);
  const std::vector<std::string> marker = charactersOf(kMarker);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c + marker.size() <= rows[r].size(); ++c) {
      bool same = true;
      for (std::size_t k = 0; k < marker.size() && same; ++k)
        same = rows[r][c + k].character == marker[k];
      if (same) {
        return {static_cast<int>(r) + 1,
                static_cast<int>(c) + 1,
                {rows[r].begin() + static_cast<std::ptrdiff_t>(c),
                 rows[r].begin() + static_cast<std::ptrdiff_t>(c + marker.size())}};
      }
    }
  }
  return {};
}

/// Expects the marker at row, column 1, in the terminal's own colours: veldir reset its pen.
void expectMarkerInPlainColours(const TerminalRun& run, int row) {
  const MarkerSpot spot = findMarker(run.afterMarker);
  EXPECT_EQ(spot.row, row) << run.afterMarker;
  EXPECT_EQ(spot.column, 1);
  for (const PaneCell& cell : spot.cells) {
    EXPECT_EQ(cell.foreground, -1) << cell.character;
    EXPECT_EQ(cell.background, -1) << cell.character;
    EXPECT_FALSE(cell.blink || cell.bold) << cell.character;
  }
}

bool haveTmux() {
  return !TmuxSession::program().empty();
}

#define SKIP_WITHOUT_TMUX() \
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed"

const std::vector<std::string> kBannerRows = testing::bannerRows();

// Two visible bases with colour codes in their names, one hidden between them.
const char kSmallBoard[] = R"(
status path="data/" size=1
base "\x031General" file="GENERAL"
  entry "ALPHA   .ZIP" "First file" blocks=100
  entry "BETA    .ARC" "Second" blocks=7
base "\x032Hidden" file="HIDDEN" access="S90"
  entry "SECRET  .ZIP" "Never listed" blocks=1
base "\x033Ga\x034mes" file="GAMES"
  entry "CHESS   .ARC" "Chess" blocks=610
)";

/// One ordinary run of the small board, on the terminal and through a pipe.
class LiveScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!haveTmux()) return;
    board_ = std::make_unique<BoardFolder>(kSmallBoard);
    piped_ = runProcess(veldirBinary(), {"FILES.TXT"}, board_->path());
    onTerminal_ = runInTmux(board_->path(), {"FILES.TXT"});
  }
  static void TearDownTestSuite() { board_.reset(); }
  void SetUp() override { SKIP_WITHOUT_TMUX(); }

  static std::unique_ptr<BoardFolder> board_;
  static testing::ProcessResult piped_;
  static TerminalRun onTerminal_;
};

std::unique_ptr<BoardFolder> LiveScreen::board_;
testing::ProcessResult LiveScreen::piped_;
TerminalRun LiveScreen::onTerminal_;

TEST_F(LiveScreen, ShowsTheRowsOfTheTranscript) {
  EXPECT_EQ(piped_.exitCode, 0);
  EXPECT_EQ(onTerminal_.exitCode, 0);
  const auto rows = rowsOf(piped_.output);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[8], "Directory \u2500\u2500\u2500\u2500\u2500> Games #2");
  EXPECT_EQ(rowsOf(onTerminal_.screen), rows);
}

/// Text expected on a row from a column, and its PC foreground colour.
struct ColouredText {
  std::size_t row;
  std::size_t column;
  std::string text;
  int colour;
};

TEST_F(LiveScreen, DrawsBannerLabelsAndValuesInTheirColours) {
  const ColouredText expected[] = {
      {1, 1, "Corvanel File Listing Utility for use with Corvanel v1.8a", 9},
      {2, 1, "Written by Nils Ardo  --  07/26/1989", 9},
      {3, 1, "Call ", 14},
      {3, 6, "The ", 4},
      {3, 10, "Wyvern ", 15},
      {3, 17, "BBS:    ", 9},
      {3, 25, "(555) 010-1989    2400 baud", 14},
      {5, 1, "Outputting to \"FILES.TXT\"", 11},
      {7, 1, "Scanning directory lists ..... 3 files total.", 11},
      {9, 1, "Directory \u2500\u2500\u2500\u2500\u2500> ", 9},
      {9, 18, "Games #2", 14},
      {10, 1, "File number \u2500\u2500\u2500> ", 9},
      {10, 18, "3", 11},
      {11, 1, "Percent done \u2500\u2500> ", 9},
      {11, 18, "100%", 11},
  };
  const auto rows = parseAttributed(onTerminal_.attributed);
  for (const ColouredText& want : expected) {
    const std::vector<std::string> characters = charactersOf(want.text);
    SCOPED_TRACE(want.text);
    ASSERT_GE(rows.size(), want.row);
    const std::vector<PaneCell>& row = rows[want.row - 1];
    ASSERT_GE(row.size(), want.column - 1 + characters.size());
    for (std::size_t k = 0; k < characters.size(); ++k) {
      const PaneCell& cell = row[want.column - 1 + k];
      const std::size_t column = want.column + k;
      EXPECT_EQ(cell.character, characters[k]) << "column " << column;
      EXPECT_EQ(cell.foreground, ansiColour(want.colour)) << "column " << column;
      EXPECT_EQ(cell.background, 0) << "column " << column;
      EXPECT_FALSE(cell.blink || cell.bold) << "column " << column;
    }
  }
}

TEST_F(LiveScreen, LeavesTheCursorOnRow22) {
  EXPECT_EQ(onTerminal_.cursor, "22 1");
}

TEST_F(LiveScreen, GivesTheTerminalItsOwnColoursBack) {
  expectMarkerInPlainColours(onTerminal_, 22);
}

/// A base name made of bytes that would drive a terminal, and what row 9 shows of it: glyphs,
/// but for 13 and 10, which act on the screen as the console's line ends do.
struct DataBytesCase {
  const char* name;
  const char* baseName;  // in the board description's escapes
  std::string row9;
};

void PrintTo(const DataBytesCase& c, std::ostream* os) {
  *os << c.name;
}

class DataBytes : public ::testing::TestWithParam<DataBytesCase> {};

TEST_P(DataBytes, ReachTheTerminalAsTheScreenHasThem) {
  SKIP_WITHOUT_TMUX();
  const DataBytesCase& c = GetParam();
  BoardFolder board(std::string("status path=\"data/\"\nbase \"") + c.baseName +
                    "\" file=\"ODD\"\n  entry \"ODD     .ZIP\" \"Odd\" blocks=1\n");
  const auto piped = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  const TerminalRun run = runInTmux(board.path(), {"FILES.TXT"});
  EXPECT_EQ(run.exitCode, 0);
  const auto rows = rowsOf(run.screen);
  EXPECT_EQ(rows, rowsOf(piped.output));
  ASSERT_GE(rows.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6), kBannerRows)
      << "the screen was cleared or moved";
  EXPECT_EQ(rows[8], c.row9);
  EXPECT_EQ(run.cursor, "22 1");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataBytes,
    ::testing::Values(DataBytesCase{"escapeBellBackspaceTab",
                                    "A\\x1b[2J\\x1b[31mB\\x07C\\x08D\\x09E\\x7fF",
                                    "Directory \u2500\u2500\u2500\u2500\u2500> "
                                    "A\u2190[2J\u2190[31mB\u2022C\u25d8D\u25cbE\u2302F #0"},
                      DataBytesCase{"carriageReturnAndLineFeed", "One\\x0dTwo\\x0aThree",
                                    "Twoectory \u2500\u2500\u2500\u2500\u2500> One"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(PassedOverOnTerminal, AreNamedBelowTheScreenOnceTheRunIsOver) {
  SKIP_WITHOUT_TMUX();
  // The demo board, whose CD-ROM base (#7) has no directory file; standard error is the pane too.
  BoardFolder board(testing::demoBoardDescription());
  const auto piped = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  const TerminalRun run = runInTmux(board.path(), {"FILES.TXT"});
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> expected = rowsOf(piped.output);
  ASSERT_EQ(expected.size(), 11u);
  EXPECT_EQ(expected[6], "Scanning directory lists ..... 18 files total.");
  // The screen as drawn, then, from row 22 where veldir leaves the cursor, the lines.
  expected.resize(21);
  expected.push_back("veldir: base #7 \"CD-ROM Shelf\" passed over: \"data/CDROM.dir\" is missing");
  expected.push_back(
      "veldir: 1 base passed over; veldir-explain with the same arguments tells why");
  EXPECT_EQ(rowsOf(run.screen), expected);
  EXPECT_EQ(run.cursor, "24 1");
  expectMarkerInPlainColours(run, 24);
}

TEST(SmallTerminal, ShowsTheTopLeftOfTheScreenClipped) {
  SKIP_WITHOUT_TMUX();
  // A list file name that makes row 5 wrap; a progress row one column too long (base #10).
  const std::string listName(70, 'L');
  std::string hidden;
  for (int i = 0; i < 10; ++i)
    hidden += "base \"Hidden\" file=\"H" + std::to_string(i) + "\" access=\"S90\" nodir\n";
  BoardFolder board("status path=\"data/\"\n" + hidden + R"(
base "A base name of forty characters, exactly" file="LONG"
  entry "LONG    .ZIP" "Long" blocks=1
)");
  const auto piped = runProcess(veldirBinary(), {listName}, board.path());
  const TerminalRun run = runInTmux(board.path(), {listName}, 60, 15);
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> expected;
  for (const std::string& row : rowsOf(piped.output)) {
    if (expected.size() == 15) break;
    std::vector<std::string> characters = charactersOf(row);
    characters.resize(std::min<std::size_t>(characters.size(), 60));
    while (!characters.empty() && characters.back() == " ")
      characters.pop_back();
    std::string clipped;
    for (const std::string& character : characters)
      clipped += character;
    expected.push_back(clipped);
  }
  ASSERT_GE(expected.size(), 12u);
  // Row 5 runs to column 80; the scan starts a row late, the values stay on rows 9 to 11.
  EXPECT_EQ(expected[4], "Outputting to \"" + std::string(45, 'L'));
  EXPECT_EQ(expected[8], std::string(17, ' ') + "A base name of forty characters, exactly #1");
  const auto rows = rowsOf(run.screen);
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(run.cursor, "15 1");
}

/// A board of many bases that all list the one directory file, B.dir, of one entry: both passes
/// open it for every base, so they take a while though the board's files are small (uploads.dat
/// is 237 bytes a base). 100,000 bases take about 0.8 s a pass here.
std::string slowBoard(int bases) {
  std::string description = "status path=\"data/\"\n";
  description += "base \"Base 0\" file=\"B\"\n  entry \"F.ZIP\" \"The one file\" blocks=1\n";
  for (int i = 1; i < bases; ++i)
    description += "base \"Base " + std::to_string(i) + "\" file=\"B\" nodir\n";
  return description;
}

TEST(LongRunOnTerminal, ShowsTheBannerWhileCountingAndEndsOnCtrlC) {
  SKIP_WITHOUT_TMUX();
  constexpr int kBases = 100000;
  BoardFolder board(slowBoard(kBases));
  std::vector<std::string> duringCount;
  const TerminalRun run = runInTmux(board.path(), {"FILES.TXT"}, 80, 25, [&](TmuxSession& tmux) {
    // The count draws nothing, so the frame that shows the banner must have gone out already.
    waitUntil(
        [&] {
          duringCount = rowsOf(tmux.capture());
          return duringCount.size() >= 7 && duringCount[6].starts_with("Scanning");
        },
        60);
    const std::regex numbered("File number \u2500\u2500\u2500> [1-9][0-9]*");
    waitUntil(
        [&] {
          const auto rows = rowsOf(tmux.capture());
          return rows.size() >= 10 && std::regex_match(rows[9], numbered);
        },
        60);
    tmux.sendKeys("C-c");
  });

  std::vector<std::string> shownWhileCounting = kBannerRows;
  shownWhileCounting.push_back("Scanning directory lists .....");
  EXPECT_EQ(duringCount, shownWhileCounting);

  EXPECT_EQ(run.exitCode, 255);
  const auto rows = rowsOf(run.screen);
  ASSERT_GE(rows.size(), 11u) << run.screen;
  std::vector<std::string> top = kBannerRows;
  top.push_back("Scanning directory lists ..... " + std::to_string(kBases) + " files total.");
  top.push_back("");
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 8), top);
  EXPECT_TRUE(rows[8].starts_with("Directory \u2500\u2500\u2500\u2500\u2500> ")) << rows[8];
  EXPECT_TRUE(rows[9].starts_with("File number \u2500\u2500\u2500> ")) << rows[9];
  EXPECT_TRUE(rows[10].starts_with("Percent done \u2500\u2500> ")) << rows[10];
  // "^C" once, where the program's cursor stood, and the line end after it.
  std::size_t caretRow = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].find("^C") != std::string::npos) caretRow = r + 1;
  }
  EXPECT_EQ(std::count(run.screen.begin(), run.screen.end(), '^'), 1) << run.screen;
  EXPECT_GE(caretRow, 9u) << run.screen;
  EXPECT_EQ(run.cursor, std::to_string(caretRow + 1) + " 1");
  expectMarkerInPlainColours(run, static_cast<int>(caretRow) + 1);
}

TEST(InterruptOnTerminal, WhileAPrefileBlocksShowsCaretCOnce) {
  SKIP_WITHOUT_TMUX();
  BoardFolder board("status path=\"data/\"\nbase \"Only\" file=\"ONLY\"\n");
  const std::string fifo = board.path("slow.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int writer = -1;
  const TerminalRun run =
      runInTmux(board.path(), {"FILES.TXT", "slow.txt"}, 80, 25, [&](TmuxSession& tmux) {
        // The write end opens once veldir has the prefile open; veldir then waits for a line:
        // Ctrl-C once it waits in that read.
        waitUntil(
            [&] {
              writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
              return writer >= 0;
            },
            10);
        waitUntil(
            [&] {
              const std::optional<pid_t> reading = testing::processHolding(fifo);
              return reading && testing::processState(*reading) == 'S';
            },
            10);
        tmux.sendKeys("C-c");
      });
  if (writer >= 0) close(writer);
  EXPECT_EQ(run.exitCode, 255);
  // A terminal that echoed the key would show "^C^C".
  EXPECT_EQ(rowsOf(run.screen), std::vector<std::string>{"^C"});
  EXPECT_EQ(run.cursor, "2 1");
  expectMarkerInPlainColours(run, 2);
}

// SIGINT sent from outside while the terminal holds the output (Ctrl-S): the frame being written
// waits for the terminal, and the run must still end at once, as a typed Ctrl-C (which lets the
// output go on) ends it: "^C", 255, the old list as it was.
TEST(InterruptOnTerminal, FromOutsideWhileTheOutputIsHeldEndsTheRunAtOnce) {
  SKIP_WITHOUT_TMUX();
  BoardFolder board(slowBoard(100000));
  const std::string oldList = "last night's list\r\n";
  {
    std::FILE* list = std::fopen(board.path("FILES.TXT").c_str(), "wb");
    ASSERT_NE(list, nullptr);
    std::fputs(oldList.c_str(), list);
    std::fclose(list);
  }
  bool endedAtOnce = false;
  const TerminalRun run = runInTmux(board.path(), {"FILES.TXT"}, 80, 25, [&](TmuxSession& tmux) {
    const std::regex numbered("File number \u2500\u2500\u2500> [1-9][0-9]*");
    waitUntil(
        [&] {
          const auto rows = rowsOf(tmux.capture());
          return rows.size() >= 10 && std::regex_match(rows[9], numbered);
        },
        60);
    const std::optional<pid_t> veldir = testing::processHolding(board.path("data/uploads.dat"));
    ASSERT_TRUE(veldir.has_value());
    tmux.sendKeys("C-s");
    // Frames go out about 30 times a second: soon one waits for the terminal, and the run with it.
    ASSERT_TRUE(testing::waitUntilWaiting(*veldir, 10));
    ASSERT_EQ(kill(*veldir, SIGINT), 0);
    endedAtOnce = testing::waitUntilEnded(*veldir, 3);
    tmux.sendKeys("C-q");  // for the wrapper's marker, whatever happened
  });
  EXPECT_TRUE(endedAtOnce) << "veldir waited for the terminal to take its output again";
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.screen.find("^C"), std::string::npos) << run.screen;
  EXPECT_EQ(board.files().at("FILES.TXT"), oldList);
  EXPECT_EQ(board.changedFiles("FILES.TXT"), std::vector<std::string>{});
}

/// The local modes (c_lflag) of a terminal device; 0 when it cannot be read.
tcflag_t localModesOf(const std::string& device) {
  const int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct termios modes {};
  const bool read = fd >= 0 && tcgetattr(fd, &modes) == 0;
  if (fd >= 0) close(fd);
  return read ? modes.c_lflag : 0;
}

constexpr tcflag_t kEchoes = ECHO | ECHOCTL;

TEST(StopOnTerminal, CtrlZGivesTheShellItsTerminalFgAndResizeDrawTheWholeScreen) {
  SKIP_WITHOUT_TMUX();
  if (access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "no /bin/sh";
  // A list file that is a FIFO, read only at the end, holds veldir at its close with the scan's
  // last frame drawn: the list is more than the FIFO takes and less than veldir's buffer, so it
  // goes out at the close alone, and the pane then shows what the transcript of a run through a
  // pipe shows.
  ScratchDirectory board;
  SyntheticBoardOptions options;
  options.entries = 2000;
  writeSyntheticBoard(options, board.path());
  const auto piped = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  ASSERT_EQ(piped.exitCode, 0);
  const std::vector<std::string> transcript = rowsOf(piped.output);
  ASSERT_EQ(transcript.size(), 11u);
  const std::size_t listBytes = board.readFile("FILES.TXT").size();
  const std::string fifo = board.path("FILES.TXT");
  ASSERT_EQ(unlink(fifo.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(listBytes, static_cast<std::size_t>(capacity));
  ASSERT_LE(listBytes, TextWriter::kBufferBytes);

  // An interactive shell with job control, which leaves the terminal's modes as it finds them.
  // veldir is typed by a variable's name, so that the shell's job line stays within the row
  // wherever the build lies (and whatever its path holds).
  TmuxSession tmux({"env", "PS1=$ ", "ENV=", "VELDIR=" + veldirBinary(), "/bin/sh", "-i"},
                   board.path(), 80, 25);
  ASSERT_TRUE(tmux.started());
  const std::string device = tmux.paneTerminal();
  ASSERT_TRUE(
      waitUntil([&] { return rowsOf(tmux.capture()) == std::vector<std::string>{"$"}; }, 30));
  tmux.sendKeys("\"$VELDIR\" FILES.TXT");
  tmux.sendKeys("Enter");

  // Held: the list file full, and the pane showing the scan's last frame (no frame left to
  // draw).
  std::vector<std::string> held;
  const bool settled = waitUntil(
      [&] {
        int waiting = 0;
        ioctl(reader, FIONREAD, &waiting);
        held = rowsOf(tmux.capture());
        return waiting == capacity && held == transcript;
      },
      60);
  ASSERT_TRUE(settled) << tmux.capture();
  EXPECT_EQ(std::vector<std::string>(held.begin(), held.begin() + 6), kBannerRows);
  EXPECT_EQ(localModesOf(device) & kEchoes, 0u);

  // Ctrl-Z: the shell's job line on the row below the screen, in the terminal's own colours,
  // and its echo back.
  tmux.sendKeys("C-z");
  // The job line names the binary, so it takes a second row where its name is long: the
  // prompt follows it.
  std::vector<std::string> stopped;
  std::size_t promptRow = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        stopped = rowsOf(tmux.capture());
        for (std::size_t r = 12; r < stopped.size() && r < 14; ++r) {
          if (stopped[r] == "$") promptRow = r;
        }
        return promptRow != 0;
      },
      30))
      << tmux.capture();
  EXPECT_EQ(std::vector<std::string>(stopped.begin(), stopped.begin() + 11), held);
  EXPECT_TRUE(stopped[11].starts_with("[1] + Stopped")) << stopped[11];
  EXPECT_EQ(localModesOf(device) & kEchoes, kEchoes);
  const auto cells = parseAttributed(tmux.capture(true));
  ASSERT_GT(cells.size(), promptRow);
  for (std::size_t r = 11; r <= promptRow; ++r) {
    for (const PaneCell& cell : cells[r]) {
      EXPECT_EQ(cell.foreground, -1) << "row " << r + 1 << " " << cell.character;
      EXPECT_EQ(cell.background, -1) << "row " << r + 1 << " " << cell.character;
    }
  }

  // fg: the echo quiet again and the whole screen back, though veldir still waits.
  tmux.sendKeys("fg");
  tmux.sendKeys("Enter");
  EXPECT_TRUE(waitUntil(
      [&] { return (localModesOf(device) & kEchoes) == 0 && rowsOf(tmux.capture()) == held; }, 30))
      << tmux.capture();
  // A resize: the whole screen again, at the new size; what else reached the pane is gone.
  const int pane = open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(pane, 0);
  ASSERT_EQ(write(pane, "\r\nSTRAY", 7), 7);
  close(pane);
  EXPECT_TRUE(waitUntil([&] { return tmux.capture().find("STRAY") != std::string::npos; }, 30));
  tmux.resize(90, 30);
  EXPECT_TRUE(waitUntil([&] { return rowsOf(tmux.capture()) == held; }, 30)) << tmux.capture();
  // Typed now, not echoed: the shell reads it once veldir has ended.
  tmux.sendKeys("echo code");

  // The list file read to its end lets the run finish; the pane then shows the transcript.
  char chunk[65536];
  EXPECT_TRUE(waitUntil(
      [&] {
        ssize_t n;
        while ((n = read(reader, chunk, sizeof chunk)) > 0) {
        }
        return n == 0;
      },
      60));
  close(reader);
  std::vector<std::string> expected = transcript;
  expected.resize(21);
  expected.push_back("$");
  std::vector<std::string> ended;
  EXPECT_TRUE(waitUntil(
      [&] {
        ended = rowsOf(tmux.capture());
        return ended.size() == 22;
      },
      30))
      << tmux.capture();
  EXPECT_EQ(ended, expected);
  tmux.sendKeys(" $?");
  tmux.sendKeys("Enter");
  EXPECT_TRUE(waitUntil(
      [&] {
        ended = rowsOf(tmux.capture());
        return ended.size() >= 24 && ended[23] == "$";
      },
      30))
      << tmux.capture();
  ASSERT_GE(ended.size(), 23u);
  EXPECT_EQ(ended[21], "$  $?") << "keys typed while veldir ran were echoed";
  EXPECT_EQ(ended[22], "code 0");
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

TEST(TerminalCost, OfABoardOf20000Entries) {
  ScratchDirectory folder;
  SyntheticBoardOptions options;
  options.entries = 20000;
  const SyntheticBoardSummary summary = writeSyntheticBoard(options, folder.path());
  constexpr int kRuns = 5;
  std::vector<double> terminalSeconds;
  std::vector<double> pipeSeconds;
  std::size_t bytes = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto onTerminal =
        runOnPseudoTerminal(veldirBinary(), {"FILES.TXT"}, folder.path(), 80, 25);
    ASSERT_EQ(onTerminal.exitCode, 0);
    terminalSeconds.push_back(onTerminal.seconds);
    bytes = std::max(bytes, onTerminal.output.size());

    const auto start = std::chrono::steady_clock::now();
    const auto piped = runProcess(veldirBinary(), {"FILES.TXT"}, folder.path());
    pipeSeconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ASSERT_EQ(piped.exitCode, 0);
    EXPECT_NE(piped.output.find(std::to_string(summary.visibleEntries) + " files total."),
              std::string::npos);
    const testing::ReplayedScreen replayed = testing::replayedScreen(onTerminal.output);
    EXPECT_EQ(replayed.fault, "");
    EXPECT_EQ(replayed.rows, rowsOf(piped.output));
  }
  std::printf("terminal: at most %zu bytes, median %.1f ms; pipe: median %.1f ms (%d runs)\n",
              bytes, median(terminalSeconds) * 1000, median(pipeSeconds) * 1000, kRuns);
  RecordProperty("terminalBytes", static_cast<int>(bytes));
  // Without frame differences and throttling each entry would cost a cursor move and its
  // number: some 16 bytes for each of the 16000 entries listed.
  EXPECT_LT(bytes, 64u * 1024u);
}

}  // namespace
}  // namespace veldir
