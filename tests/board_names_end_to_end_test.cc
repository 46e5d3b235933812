// Boards whose names are not stored as their data forms them: copied from a DOS disk in lower
// case, or kept under a folder that stands for their drive letter.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/run_end.h"
#include "driver/end_report.h"
#include "listing/call_sites.h"
#include "names/board_names.h"
#include "platform/interrupt.h"
#include "support/board_folder.h"
#include "support/failing_file_system.h"
#include "support/in_process_run.h"
#include "support/memory_board.h"
#include "support/process_setup.h"
#include "support/program_process.h"
#include "support/run_outcome.h"
#include "support/sanitizers.h"
#include "support/scratch_directory.h"
#include "synthetic_board.h"

namespace veldir {
namespace {

using testing::InProcessRun;
using testing::MemoryBoard;
using testing::runProcess;
using testing::veldirBinary;

namespace fs = std::filesystem;

/// The machine's files, counting the listings of each folder and the identify calls.
class CountingFileSystem : public MachineFileSystem {
 public:
  using MachineFileSystem::MachineFileSystem;
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override {
    ++listings[path];
    return MachineFileSystem::listDirectory(path, error);
  }
  std::optional<FileIdentity> identify(const std::string& path) override {
    ++identified;
    return MachineFileSystem::identify(path);
  }
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    if (path.ends_with(".dir")) ++directoriesOpened;
    if (interruptAtUploads != nullptr && path.ends_with("uploads.dat")) {
      interruptAtUploads->request();
    }
    return MachineFileSystem::openRecordFile(path, error);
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
    MachineFileSystem files(exact.path());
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

TEST(BoardNames, FolderNamesEndingInDotsOrBlanksAreFoundWithoutThem) {
  const std::string bases =
      "base \"General\" file=\"GENERAL\"\n"
      "  entry \"ONE.ZIP\" \"first\" blocks=8\n"
      "base \"Deeper\" file=\"sub. /MORE\"\n"
      "  entry \"TWO.ZIP\" \"second\" blocks=16\n";
  testing::BoardFolder reference("status path=\"data/\"\n" + bases);
  fs::rename(reference.path("data/sub. "), reference.path("data/sub"));
  const auto expected = runProcess(veldirBinary(), {"FILES.TXT"}, reference.path());
  ASSERT_EQ(expected.exitCode, 0) << expected.output;
  ASSERT_NE(reference.readFile("FILES.TXT").find("TWO.ZIP"), std::string::npos);

  struct Case {
    const char* dataPath;  // as the description writes it
    const char* written;   // the folder the builder made for it
  };
  const Case cases[] = {
      {"data./", "data."}, {"data /", "data "}, {"DATA.. \\\\", "DATA.. "},  // and found by case
  };
  for (const Case& c : cases) {
    testing::BoardFolder board("status path=\"" + std::string(c.dataPath) + "\"\n" + bases);
    fs::rename(board.path(c.written), board.path("data"));
    fs::rename(board.path("data/sub. "), board.path("data/sub"));
    const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
    EXPECT_EQ(result.exitCode, 0) << c.dataPath << "\n" << result.output;
    EXPECT_EQ(result.output, expected.output) << c.dataPath;
    EXPECT_EQ(board.readFile("FILES.TXT"), reference.readFile("FILES.TXT")) << c.dataPath;
  }
}

/// A board whose directory file MAIN.dir was copied in lower case, so that only a listing of the
/// data folder finds it; GAMES.dir is stored as its data names it. mainOptions: the options of
/// the base Main (" nodir" leaves its directory file out).
std::string lowerCaseBoard(const std::string& mainOptions) {
  return "status path=\"data/\"\n"
         "base \"Main\" file=\"MAIN\"" +
         mainOptions +
         "\n"
         "  entry \"MAIN.ZIP\" \"found by letter case\" blocks=1\n"
         "base \"Games\" file=\"GAMES\"\n"
         "  entry \"GAME.ZIP\" \"found as it stands\" blocks=2\n" +
         (mainOptions.empty() ? "rename \"data/MAIN.dir\" \"data/main.dir\"\n" : "");
}

TEST(BoardNames, AFolderListingThatFailsForTheSystemEndsTheRunWithItsCode) {
  // The list of the same board without Main's directory file: what finding names as they stand
  // gives.
  std::string exactNamesOnly;
  {
    MemoryBoard board(lowerCaseBoard(" nodir"));
    InProcessRun run;
    ASSERT_EQ(run.run({"FILES.TXT"}, board), 0) << run.transcript();
    exactNamesOnly = *board.readFile("FILES.TXT");
  }
  struct Case {
    int code;
    bool endsTheRun;  // false: the folder counts as one that may not be read
  };
  const Case cases[] = {
      {EMFILE, true},  {ENFILE, true}, {ENOMEM, true},  {EIO, true},
      {EACCES, false}, {EPERM, false}, {ENOENT, false},
  };
  // The data folder is first listed by the guard where a list file is there from before (to
  // identify the missing user.lst), else by the counting pass.
  for (const std::optional<std::string>& oldList :
       {std::optional<std::string>("last night's list\r\n"), std::optional<std::string>()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "code " << c.code << (oldList ? ", old list" : ""));
      MemoryBoard board(lowerCaseBoard(""));
      if (oldList) board.writeFile("FILES.TXT", *oldList);
      FailingFileSystem files(board);
      files.failAt(FileOperation::kList, 1, c.code);
      InProcessRun run;
      const int exitCode = run.run({"FILES.TXT"}, files);
      ASSERT_TRUE(files.failed());
      EXPECT_EQ(files.failedPath(), "data");
      EXPECT_EQ(board.changedFiles("FILES.TXT"), std::vector<std::string>{});
      if (c.endsTheRun) {
        EXPECT_EQ(exitCode, c.code);
        // The report follows what the row held (the scan's heading where it met the failure).
        const std::string last = testing::lastLine(run.transcript());
        EXPECT_TRUE(last.ends_with(runtimeFailureText(c.code, kFolderReadSite))) << last;
        EXPECT_EQ(board.readFile("FILES.TXT"), oldList);
      } else {
        EXPECT_EQ(exitCode, 0) << run.transcript();
        EXPECT_EQ(board.readFile("FILES.TXT"), exactNamesOnly);
      }
    }
  }
}

TEST(BoardNames, RunningOutOfFileDescriptorsNeverEndsWithAShortList) {
  // Each limit from 4 (the standard streams take three) up to the first at which the run
  // succeeds: every run that fails ends with the runtime failure of EMFILE and leaves the list
  // from before byte for byte (or none where there was none); none ends 0 with less than the
  // whole list. Where the descriptors run out moves with the limit: the folder listing that
  // finds the lower-case directory file, the opens of uploads.dat and verbose.dat, a directory
  // file's open. The list from before is there, the data folder holding nothing but the board's
  // files or a link as well (so that the check that the list is none of the board's files looks
  // at every name, which lists the data folder before the scan opens anything); or there is no
  // list from before.
#ifdef VELDIR_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own (a pipe for each check "
                  "of an object's type), so at these limits it fails before veldir does";
#endif
  testing::BoardFolder board(lowerCaseBoard(""));
  const auto whole = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  const std::string wholeList = board.readFile("FILES.TXT");
  ASSERT_NE(wholeList.find("MAIN.ZIP"), std::string::npos);
  const std::string listingFailure = runtimeFailureText(EMFILE, kFolderReadSite);
  std::set<std::string> endings;
  struct State {
    std::optional<std::string> oldList;
    bool linkInData = false;
  };
  for (const State& state :
       {State{"last night's list\r\n"}, State{"last night's list\r\n", true}, State{}}) {
    const std::optional<std::string>& oldList = state.oldList;
    fs::remove(board.path("data/NOTES.TXT"));
    if (state.linkInData) fs::create_symlink("GAMES.dir", board.path("data/NOTES.TXT"));
    bool succeeded = false;
    for (rlim_t limit = 4; limit <= 64 && !succeeded; ++limit) {
      SCOPED_TRACE(::testing::Message() << "ulimit -n " << limit << (oldList ? ", old list" : "")
                                        << (state.linkInData ? ", a link in the data folder" : ""));
      fs::remove(board.path("FILES.TXT"));
      if (oldList) board.writeFile("FILES.TXT", *oldList);
      testing::ProcessSetup setup;
      setup.limits = {{RLIMIT_NOFILE, limit}};
      const auto result =
          testing::runProcessWith(setup, veldirBinary(), {"FILES.TXT"}, board.path());
      EXPECT_EQ(board.changedFiles("FILES.TXT"), std::vector<std::string>{});
      if (result.exitCode == 0) {
        succeeded = true;
        EXPECT_EQ(board.readFile("FILES.TXT"), wholeList);
        continue;
      }
      ASSERT_EQ(result.exitCode, EMFILE) << result.output << result.errors;
      const std::string last = testing::lastLine(result.output);
      const std::string report = last.substr(std::min(last.find("Runtime error "), last.size()));
      endings.insert(report);
      EXPECT_EQ(testing::withoutSites(report), "Runtime error 024 at XXXX:XXXX.") << last;
      if (oldList) {
        EXPECT_EQ(board.readFile("FILES.TXT"), *oldList);
      } else {
        EXPECT_FALSE(fs::exists(board.path("FILES.TXT")));
      }
    }
    EXPECT_TRUE(succeeded);
  }
  EXPECT_TRUE(endings.contains(listingFailure)) << ::testing::PrintToString(endings);
  EXPECT_TRUE(endings.contains(runtimeFailureText(EMFILE, sites::kUploadsOpen)))
      << ::testing::PrintToString(endings);
  EXPECT_TRUE(endings.contains(runtimeFailureText(EMFILE, sites::kVerboseOpen)))
      << ::testing::PrintToString(endings);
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
