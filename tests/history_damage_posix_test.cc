// A history that cannot be used, through the built binary: damaged, of another version, not a
// regular file, or a file the run reads or writes. Each ends the run at start-up with the fatal
// report naming the file (and the line, where one is at fault) and exit code 1, and leaves the
// list, the history and the folder as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/changed_files.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::BoardFolder;

const std::string kBoard = R"(
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
)";

const std::string kOldList = "last night's list\r\n";

/// The report as written, the screen's line ends taken out (it wraps at 80 columns).
std::string unwrapped(std::string output) {
  std::erase(output, '\r');
  std::erase(output, '\n');
  return output;
}

struct DamageCase {
  const char* name;
  /// The history's name on the command line.
  std::string history;
  /// Makes it in the board's folder.
  std::function<void(const BoardFolder&)> make;
  std::string report;
};

void historyOf(const BoardFolder& board, const std::string& text) {
  board.writeFile("H.TXT", text);
}

TEST(HistoryDamage, EndsTheRunAtStartUpAndChangesNothing) {
  const std::string entry = "GENERAL\tONE.ZIP\t2024-06-15\t2024-06-16\n";
  const DamageCase cases[] = {
      {"cut in the middle", "H.TXT",
       [&](const BoardFolder& b) { historyOf(b, "veldir-history 1\n" + entry.substr(0, 20)); },
       "** History file \"H.TXT\", line 2: the line is cut short: the file ends in the middle "
       "of it"},
      {"cut at a line end", "H.TXT",
       [&](const BoardFolder& b) { historyOf(b, "veldir-history 1\n" + entry); },
       "** History file \"H.TXT\", line 3:"},
      {"another version", "H.TXT",
       [&](const BoardFolder& b) { historyOf(b, "veldir-history 2\n" + entry + "end 1\n"); },
       "** History file \"H.TXT\", line 1: version 2 of the history format; this veldir reads "
       "version 1"},
      {"another format", "H.TXT", [&](const BoardFolder& b) { historyOf(b, "FILES.BBS\n"); },
       "** History file \"H.TXT\", line 1:"},
      {"too few fields", "H.TXT",
       [&](const BoardFolder& b) {
         historyOf(b, "veldir-history 1\n" + entry + "GENERAL\tTWO.ZIP\t2024-06-15\nend 2\n");
       },
       "** History file \"H.TXT\", line 3: 3 fields, not 4"},
      {"bytes not text", "H.TXT",
       [&](const BoardFolder& b) {
         historyOf(b,
                   "veldir-history 1\nGENERAL\tON\x01"
                   "E.ZIP\t2024-06-15\t2024-06-16\nend 1\n");
       },
       "** History file \"H.TXT\", line 2: a byte that is not text (0x01)"},
      {"a folder", "HIST", [](const BoardFolder& b) { b.makeDirectory("HIST"); },
       "** History file \"HIST\": a folder, not a regular file"},
      {"a FIFO", "HIST",
       [](const BoardFolder& b) { ASSERT_EQ(mkfifo(b.path("HIST").c_str(), 0600), 0); },
       "** History file \"HIST\": not a regular file (a FIFO, a device or a socket)"},
      {"the list file", "FILES.TXT", [](const BoardFolder&) {},
       "** History file \"FILES.TXT\": it is the list file or a file the run reads"},
      {"a board file", "data/uploads.dat", [](const BoardFolder&) {},
       "** History file \"data/uploads.dat\": it is the list file or a file the run reads"},
      {"a directory file", "data/GENERAL.dir", [](const BoardFolder&) {},
       "** History file \"data/GENERAL.dir\": it is the list file or a file the run reads"},
      {"status.dat", "status.dat", [](const BoardFolder&) {},
       "** History file \"status.dat\": it is the list file or a file the run reads"},
      {"a prefile", "HEAD.TXT", [](const BoardFolder& b) { b.writeFile("HEAD.TXT", "top\r\n"); },
       "** History file \"HEAD.TXT\": it is the list file or a file the run reads"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoardFolder board(kBoard);
    board.writeFile("FILES.TXT", kOldList);
    c.make(board);
    const std::set<std::string> before = entryNamesIn(board.path());
    const auto files = board.files();
    const auto result = testing::runProcess(
        testing::veldirBinary(), {"FILES.TXT", "--history=" + c.history, "--new=7", "HEAD.TXT"},
        board.path(), 20);
    EXPECT_EQ(result.exitCode, 1) << result.output << result.errors;
    EXPECT_NE(unwrapped(result.output).find(c.report), std::string::npos) << result.output;
    EXPECT_EQ(testing::changedFiles(files, board.files(), ""), std::vector<std::string>{});
    EXPECT_EQ(entryNamesIn(board.path()), before);
  }
}

}  // namespace
}  // namespace veldir
