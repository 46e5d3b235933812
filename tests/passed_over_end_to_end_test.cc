// The visible bases a run passes over, named on standard error through the built binary on the
// demo board (its CD-ROM base has no directory file): through a pipe, into a file, with both
// streams in one pipe, and silenced; a board that passes none over gets no line. The tmux case
// (below the live screen) is in terminal_end_to_end_test.cc.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/demo_board.h"
#include "support/program_process.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::runProcess;
using testing::veldirBinary;

const std::string kDemoErrors =
    "veldir: base #7 \"CD-ROM Shelf\" passed over: \"data/CDROM.dir\" is missing\n"
    "veldir: 1 base passed over; veldir-explain with the same arguments tells why\n";

/// Runs a shell command line in folder, in which "$VELDIR" names the built binary.
testing::ProcessResult runShell(const std::string& folder, const std::string& command) {
  return runProcess("/bin/sh", {"-c", "VELDIR=\"$0\"; " + command, veldirBinary()}, folder);
}

TEST(PassedOverReport, AreNamedOnStandardErrorThroughAPipe) {
  BoardFolder board(testing::demoBoardDescription());
  const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, kDemoErrors);
  // The screen is as ever: the base is shown on the progress row while it is passed over.
  EXPECT_EQ(result.output.find("passed over"), std::string::npos);
  EXPECT_NE(result.output.find("Scanning directory lists ..... 18 files total.\n"),
            std::string::npos);
  EXPECT_EQ(board.changedFiles("FILES.TXT"), std::vector<std::string>{});
}

TEST(PassedOverReport, GoWhereStandardErrorGoes) {
  BoardFolder board(testing::demoBoardDescription());
  const auto piped = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  ASSERT_EQ(piped.exitCode, 0);
  // Into a file, as a cron job that keeps its errors has them.
  const auto toFile = runShell(board.path(), "\"$VELDIR\" FILES.TXT 2>errors.log");
  EXPECT_EQ(toFile.exitCode, 0);
  EXPECT_EQ(toFile.output, piped.output);
  EXPECT_EQ(board.readFile("errors.log"), kDemoErrors);
  // Both streams into one pipe: the lines come after the whole transcript.
  const auto together = runShell(board.path(), "\"$VELDIR\" FILES.TXT 2>&1");
  EXPECT_EQ(together.exitCode, 0);
  EXPECT_EQ(together.output, piped.output + kDemoErrors);
  // Silenced.
  const auto silenced = runShell(board.path(), "\"$VELDIR\" FILES.TXT 2>/dev/null");
  EXPECT_EQ(silenced.exitCode, 0);
  EXPECT_EQ(silenced.output, piped.output);
  EXPECT_EQ(silenced.errors, "");
}

TEST(PassedOverReport, NoneGivesNoLine) {
  // The demo board with the CD-ROM base's directory file in place, and a hidden base whose
  // directory file is missing (veldir never opens it).
  BoardFolder board(testing::demoBoardDescription() +
                    "base \"Hidden\" file=\"GONE\" access=\"S99\" nodir\n");
  board.writeFile("data/CDROM.dir", std::string(146, '\0'));
  const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "");
}

}  // namespace
}  // namespace veldir
