// The program's start and its ways of ending, through the built binary.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "support/banner_text.h"
#include "support/in_process_run.h"
#include "support/memory_board.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::InProcessRun;
using testing::runProcess;
using testing::veldirBinary;
using veldir::ScratchDirectory;

struct StatusCase {
  const char* name;
  const char* fileName;  // nullptr: no status.dat
  std::size_t size;
  std::string output;
  int exitCode;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class StatusFile : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusFile, IsReadFirst) {
  const StatusCase& c = GetParam();
  ScratchDirectory folder;
  if (c.fileName != nullptr) folder.writeFile(c.fileName, std::string(c.size, '\0'));
  const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusFile,
    ::testing::Values(
        StatusCase{"missing", nullptr, 0, "\nSTATUS.DAT: File not found.\n", 1},
        StatusCase{"empty", "status.dat", 0, "Runtime error 100 at 0003:0010.\n", 100},
        StatusCase{"oneByteShort", "status.dat", 5665, "Runtime error 100 at 0003:0010.\n", 100},
        // A whole record with an empty data path: the scan looks for uploads.dat right here.
        StatusCase{"upperCaseName", "STATUS.DAT", 5666,
                   testing::bannerTranscript() + "** Error opening \"uploads.dat\"\n", 1}),
    [](const auto& tested) { return std::string(tested.param.name); });

/// One base with no name, no condition and no entries, in the board's own folder.
const std::string kOneEmptyBase = "base \"\" file=\"EMPTY\"\n";

TEST(FatalReport, HoldsTheFirst252CharactersOfItsMessage) {
  ScratchDirectory folder;
  writeBoard(parseBoardDescription(""), folder.path());  // a status record and no base
  const std::string name = "nofolder/" + std::string(291, 'n');
  const auto result = runProcess(veldirBinary(), {name}, folder.path());
  EXPECT_EQ(result.exitCode, 1);
  const std::string line =
      ("** Unable to open output file \"" + name).substr(0, 255);  // "** " and 252 characters
  EXPECT_EQ(result.output, line.substr(0, 80) + "\n" + line.substr(80, 80) + "\n" +
                               line.substr(160, 80) + "\n" + line.substr(240) + "\n");
}

TEST(NormalRun, EndsWithTheCursorOnRow22) {
  testing::MemoryFileSystem folder;
  testing::loadBoard(folder, parseBoardDescription(kOneEmptyBase));
  InProcessRun run;
  EXPECT_EQ(run.run({"FILES.TXT"}, folder), 0);
  EXPECT_EQ(run.screen().cursorRow(), 22);
  EXPECT_EQ(run.screen().cursorColumn(), 1);
}

TEST(Output, ThatFailsIsNeverASuccess) {
  testing::MemoryFileSystem folder;
  testing::loadBoard(folder, parseBoardDescription(kOneEmptyBase));
  InProcessRun run;
  run.screenBytes().failWith(32);  // the reader of standard output has gone
  EXPECT_EQ(run.run({"FILES.TXT"}, folder), 32);
  EXPECT_EQ(run.errors(), "Runtime error 032 at 0001:0A3C.\n");
}

TEST(Output, ThatFailsAsARowScrollsOffIsReportedOnce) {
  testing::MemoryFileSystem folder;
  // A damaged base name of line feeds walks the progress row down the screen until it scrolls.
  std::string name;
  for (int i = 0; i < 40; ++i)
    name += "\\x0A";
  testing::loadBoard(folder, parseBoardDescription("base \"" + name + "\" file=\"EMPTY\"\n"));
  InProcessRun run;
  run.screenBytes().failWith(32);
  EXPECT_EQ(run.run({"FILES.TXT"}, folder), 32);
  EXPECT_EQ(run.errors(), "Runtime error 032 at 0001:0A3C.\n");
}

TEST(Interrupt, EndsABlockedRunWithCaretCAndWritesNoList) {
  ScratchDirectory folder;
  writeBoard(parseBoardDescription(""), folder.path());  // a status record and no base
  const std::string fifo = folder.path("slow.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto result = runProcess(
      veldirBinary(), {"FILES.TXT", "slow.txt"}, folder.path(), 60,
      [&](pid_t child) { EXPECT_TRUE(testing::signalWhileWaitingOnPrefile(fifo, child, SIGINT)); });
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, "^C\n");
  // The list begun is discarded: where there was none, there is none.
  EXPECT_FALSE(std::filesystem::exists(folder.path("FILES.TXT")));
}

}  // namespace
}  // namespace veldir
