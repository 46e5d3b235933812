/*
 * Runs unreplaceableListFile on real kernel names, pipe ends, a device and scratch files, and
 * compares the reason it returns. The first test is a table of names, told apart by the file
 * system that each finally reaches. The second sets an inode flag on a scratch file, asks, clears
 * the flag and asks again.
 */
#include "replacement/unreplaceable_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <unistd.h>

#include <string>

#include "support/inode_flags.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

TEST(UnreplaceableList, IsJudgedOnTheFileTheNameFinallyOpens) {
  ScratchDirectory scratch;
  scratch.writeFile("FILES.TXT", "last night's list\r\n");
  // Both ends stay open until the loop is done, as the /proc/self/fd and /dev/fd names exist only
  // while the descriptor does.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string pipeEnd = std::to_string(ends[1]);
  const struct {
    std::string path;
    Unreplaceable expected;
  } cases[] = {
      {"/proc/self/status", Unreplaceable::kPseudoFileSystem},
      {"/proc/sys/kernel/hostname", Unreplaceable::kPseudoFileSystem},
      // Not there yet: judged by the folder it would be made in.
      {"/proc/self/FILES.TXT", Unreplaceable::kPseudoFileSystem},
      {"/sys/FILES.TXT", Unreplaceable::kPseudoFileSystem},
      // Names on /proc that open a pipe: the pipe is judged, and a pipe is a stream.
      {"/proc/self/fd/" + pipeEnd, Unreplaceable::kNo},
      {"/dev/fd/" + pipeEnd, Unreplaceable::kNo},
      {"/dev/null", Unreplaceable::kNo},
      {scratch.path("FILES.TXT"), Unreplaceable::kNo},
      {scratch.path("NEW.TXT"), Unreplaceable::kNo},
      {scratch.path("missing/NEW.TXT"), Unreplaceable::kNo},  // for the open to report
      {"", Unreplaceable::kNo},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unreplaceableListFile(c.path), c.expected) << c.path;
  }
  close(ends[0]);
  close(ends[1]);
}

TEST(UnreplaceableList, AnAppendOnlyOrImmutableFileByItsOwnFlags) {
  for (const int flag : {FS_APPEND_FL, FS_IMMUTABLE_FL}) {
    // A fresh folder for each flag, so that neither round sees the other's file.
    ScratchDirectory scratch;
    scratch.writeFile("FILES.TXT", "last night's list\r\n");
    const std::string list = scratch.path("FILES.TXT");
    if (!testing::changeInodeFlag(list, flag, true)) {
      GTEST_SKIP() << "the file system or the user may not set inode flags here";
    }
    const Unreplaceable flagged = unreplaceableListFile(list);
    // Cleared before anything is asserted: a file with either flag cannot be unlinked, so it would
    // outlast the test.
    testing::changeInodeFlag(list, flag, false);
    EXPECT_EQ(flagged, Unreplaceable::kAppendOnlyOrImmutable) << flag;
    EXPECT_EQ(unreplaceableListFile(list), Unreplaceable::kNo) << flag;
  }
}

}  // namespace
}  // namespace veldir
