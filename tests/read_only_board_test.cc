// A board that may only be read, listed by choice: VELDIR_READ_ONLY=1 makes read permission
// enough for every record file, on a read-only mount and for a user who may only read the
// board. Without it the board's rule stands (a record file that may not be written fails to
// open). The built binary on the demo board, whose list must come out as on the writable board.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/demo_board.h"
#include "support/process_setup.h"
#include "support/program_process.h"
#include "support/run_outcome.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::ProcessResult;
using testing::ProcessSetup;

/// A run of veldir FILES.TXT header.txt in folder, the list file written to listFolder.
ProcessResult listBoard(const std::string& folder, const ScratchDirectory& listFolder,
                        ProcessSetup setup = {}) {
  return runProcessWith(setup, testing::veldirBinary(),
                        {listFolder.path("FILES.TXT"), "header.txt"}, folder);
}

/// The run on the writable board that the read-only runs must match.
struct Writable {
  Writable() : board(testing::demoBoardDescription()) {
    board.writeFile("header.txt", "THE COPPER LANTERN BBS\r\n");
    result = listBoard(board.path(), listFolder);
    list = listFolder.readFile("FILES.TXT");
  }
  BoardFolder board;
  ScratchDirectory listFolder;
  ProcessResult result;
  std::string list;
};

/// Expects the read-only run to end as the writable one did, with the same list.
void expectSameRun(const Writable& writable, const ProcessResult& run, const std::string& list) {
  ASSERT_EQ(writable.result.exitCode, 0) << writable.result.output;
  ASSERT_NE(writable.list.find("THE COPPER LANTERN BBS\r\n"), std::string::npos);
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_EQ(list, writable.list);
  EXPECT_EQ(run.errors, writable.result.errors);
  // The screen differs only in the list file's name on row 5.
  EXPECT_EQ(testing::lastLine(run.output), testing::lastLine(writable.result.output));
}

TEST(ReadOnlyBoard, OnAReadOnlyMountIsListedWithVeldirReadOnly) {
  const Writable writable;
  ScratchDirectory mountPoint;
  if (mount(writable.board.path().c_str(), mountPoint.path().c_str(), nullptr, MS_BIND, nullptr) !=
      0) {
    GTEST_SKIP() << "cannot bind-mount here";
  }
  const bool readOnly = mount(nullptr, mountPoint.path().c_str(), nullptr,
                              MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  ScratchDirectory byRule;
  ScratchDirectory byChoice;
  const ProcessResult ruled = listBoard(mountPoint.path(), byRule);
  const ProcessResult chosen =
      listBoard(mountPoint.path(), byChoice, {.environment = {"VELDIR_READ_ONLY=1"}});
  // Any other value is not the setting.
  ScratchDirectory byOtherValue;
  const ProcessResult other =
      listBoard(mountPoint.path(), byOtherValue, {.environment = {"VELDIR_READ_ONLY=yes"}});
  umount2(mountPoint.path().c_str(), MNT_DETACH);
  ASSERT_TRUE(readOnly) << "the bind mount could not be made read-only";

  EXPECT_EQ(ruled.exitCode, 1);
  EXPECT_EQ(testing::lastLine(ruled.output), "STATUS.DAT: File not found.");
  EXPECT_EQ(other.exitCode, 1);
  expectSameRun(writable, chosen, byChoice.readFile("FILES.TXT"));
  EXPECT_EQ(writable.board.changedFiles("header.txt"), std::vector<std::string>{});
}

TEST(ReadOnlyBoard, ForAUserWhoMayOnlyReadItIsListedWithVeldirReadOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  const Writable writable;
  // The board's folders may be entered and its files read by every user, written by root only;
  // the list goes to a folder that every user may write.
  namespace fs = std::filesystem;
  fs::permissions(writable.board.path(), fs::perms(0755));
  for (const auto& entry : fs::recursive_directory_iterator(writable.board.path())) {
    fs::permissions(entry.path(), fs::perms(entry.is_directory() ? 0755 : 0644));
  }
  ScratchDirectory byRule;
  ScratchDirectory byChoice;
  fs::permissions(byRule.path(), fs::perms::all);
  fs::permissions(byChoice.path(), fs::perms::all);
  const ProcessResult ruled = listBoard(writable.board.path(), byRule, {.user = testing::kNobody});
  const ProcessResult chosen =
      listBoard(writable.board.path(), byChoice,
                {.user = testing::kNobody, .environment = {"VELDIR_READ_ONLY=1"}});

  EXPECT_EQ(ruled.exitCode, 1) << ruled.output;
  EXPECT_EQ(testing::lastLine(ruled.output), "STATUS.DAT: File not found.");
  expectSameRun(writable, chosen, byChoice.readFile("FILES.TXT"));
  EXPECT_EQ(writable.board.changedFiles("header.txt"), std::vector<std::string>{});
}

}  // namespace
}  // namespace veldir
