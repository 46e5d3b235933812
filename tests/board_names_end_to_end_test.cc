// Boards whose names are not stored as their data forms them: copied from a DOS disk in lower
// case, or kept under a folder that stands for their drive letter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "console/interrupt.h"
#include "support/board_folder.h"
#include "support/in_process_run.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"
#include "synthetic_board.h"

namespace veldir {
namespace {

using testing::InProcessRun;
using testing::runProcess;
using testing::veldirBinary;

namespace fs = std::filesystem;

/// The machine's files, counting the listings of each folder and the identify calls.
class CountingFileSystem : public PosixFileSystem {
 public:
  using PosixFileSystem::PosixFileSystem;
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override {
    ++listings[path];
    return PosixFileSystem::listDirectory(path, error);
  }
  std::optional<FileIdentity> identify(const std::string& path) override {
    ++identified;
    return PosixFileSystem::identify(path);
  }
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    if (path.ends_with(".dir")) ++directoriesOpened;
    if (interruptAtUploads != nullptr && path.ends_with("uploads.dat")) {
      interruptAtUploads->request();
    }
    return PosixFileSystem::openRecordFile(path, error);
  }
  std::map<std::string, int> listings;
  int identified = 0;
  int directoriesOpened = 0;
  ManualInterrupt* interruptAtUploads = nullptr;
};

/// Makes every name below folder lower case, deepest first.
void lowerCaseBelow(const fs::path& folder) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.push_back(entry.path());
  std::sort(paths.rbegin(), paths.rend());
  for (const fs::path& path : paths) {
    std::string name = path.filename().string();
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != path.filename().string()) fs::rename(path, path.parent_path() / name);
  }
}

/// A synthetic board of the given bases whose data path is dataPath, written into folder.
void writeBoardInto(const std::string& folder, int bases, const std::string& dataPath) {
  SyntheticBoardOptions options;
  options.bases = bases;
  options.entries = bases * 2;
  options.dataPath = dataPath;
  writeSyntheticBoard(options, folder);
}

TEST(BoardNames, ALowerCaseBoardListsItsDataFolderOnceAndListsAsTheExactOne) {
  ScratchDirectory exact;
  ScratchDirectory lower;
  writeBoardInto(exact.path(), 1000, "DATA\\");
  writeBoardInto(lower.path(), 1000, "DATA\\");
  lowerCaseBelow(lower.path());  // status.dat is lower case already
  ASSERT_TRUE(fs::exists(lower.path("data/s0000999.dir")));

  std::string exactList;
  {
    PosixFileSystem files(exact.path());
    InProcessRun run;
    ASSERT_EQ(run.run({"FILES.TXT"}, files), 0);
    exactList = exact.readFile("FILES.TXT");
  }
  CountingFileSystem files(lower.path());
  InProcessRun run;
  ASSERT_EQ(run.run({"FILES.TXT"}, files), 0) << run.transcript();
  EXPECT_EQ(lower.readFile("FILES.TXT"), exactList);
  EXPECT_EQ(files.listings, (std::map<std::string, int>{{".", 1}, {"data", 1}}));
}

TEST(BoardNames, InterruptingTheGuardEndsTheRunAtOnce) {
  ScratchDirectory board;
  writeBoardInto(board.path(), 5000, "data/");
  board.writeFile("FILES.TXT", "last night's list\r\n");
  CountingFileSystem files(board.path());
  InProcessRun run;
  files.interruptAtUploads = &run.interrupt();
  EXPECT_EQ(run.run({"FILES.TXT"}, files), 255);
  EXPECT_TRUE(run.transcript().ends_with("^C\n")) << run.transcript();
  EXPECT_LE(files.identified, 10);  // the list file and a few board names, not 5,000 bases
  EXPECT_EQ(files.directoriesOpened, 0);
  EXPECT_EQ(board.readFile("FILES.TXT"), "last night's list\r\n");
}

TEST(BoardNames, ANameWithNo83FormIsNeverCutToOne) {
  // The formed name "STATUS.DAT: xuploads.dat" holds two dots and a blank: cut to 8.3 it would
  // be STATUS.DAT, and status.dat would be read as uploads.dat.
  testing::BoardFolder board(
      "status path=\"STATUS.DAT: x\"\n"
      "base \"General\" file=\"GENERAL\"\n"
      "remove \"STATUS.DAT: xuploads.dat\"\n");
  const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.output.ends_with("** Error opening \"STATUS.DAT: xuploads.dat\"\n"))
      << result.output;
}

/// The same board twice: stored with the names its data forms (C:/BBS/DATA/S0000001.dir, C: a
/// folder beside status.dat), and stored in lower case under a folder that stands for drive C.
class DriveBoards : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBoardInto(exact.path(), 20, "C:\\BBS\\DATA\\");
    writeBoardInto(moved.path(), 20, "C:\\BBS\\DATA\\");
    fs::rename(moved.path("C:"), moved.path("drive-c"));
    lowerCaseBelow(moved.path("drive-c"));
  }
  testing::ProcessResult runWith(const std::string& folder, const std::string& variable) {
    return runProcess("/usr/bin/env", {variable, veldirBinary(), "FILES.TXT"}, folder);
  }

  ScratchDirectory exact;
  ScratchDirectory moved;
};

TEST_F(DriveBoards, TheVariableNamesTheFolderOfTheDrive) {
  const auto reference = runWith(exact.path(), "--unset=VELDIR_DRIVE_C");
  ASSERT_EQ(reference.exitCode, 0) << reference.output;
  const auto mapped = runWith(moved.path(), "VELDIR_DRIVE_C=" + moved.path("drive-c"));
  EXPECT_EQ(mapped.exitCode, 0) << mapped.output;
  EXPECT_EQ(mapped.output, reference.output);  // names are shown as formed
  EXPECT_EQ(moved.readFile("FILES.TXT"), exact.readFile("FILES.TXT"));

  // An empty variable is none: C: is the folder beside status.dat.
  const auto empty = runWith(exact.path(), "VELDIR_DRIVE_C=");
  EXPECT_EQ(empty.exitCode, 0) << empty.output;
  EXPECT_EQ(empty.output, reference.output);
}

TEST_F(DriveBoards, WithoutTheFolderTheNamesAreMissingFiles) {
  const std::string missing = "** Error opening \"C:\\BBS\\DATA\\uploads.dat\"\n";
  for (const std::string& variable :
       {std::string("--unset=VELDIR_DRIVE_C"), std::string("VELDIR_DRIVE_C="),
        "VELDIR_DRIVE_C=" + moved.path("nowhere")}) {
    const auto result = runWith(moved.path(), variable);
    EXPECT_EQ(result.exitCode, 1) << variable;
    EXPECT_TRUE(result.output.ends_with(missing)) << variable << "\n" << result.output;
  }
}

}  // namespace
}  // namespace veldir
