/*
 * Checks the mount table's parser on fixed text, then the two folder queries against the live
 * table of this process. The queries are given open descriptors, because they take the folder's
 * name from the descriptor and compare it with the names in the table. One case makes a real bind
 * mount and skips itself where the system refuses it.
 */
#include "platform/mount_points.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace veldir {
namespace {

// In "\040" the digits give 0 * 64 + 4 * 8 + 0 = 32, a blank. "\9b" fails on its first digit, and
// the closing "\04" has too few characters after it, so both are copied as they stand.
TEST(MountPoints, AreTheFifthFieldOfEachLineWithItsEscapesUndone) {
  const struct {
    const char* table;
    std::vector<std::string> points;
  } cases[] = {
      {"", {}},
      {"26 32 0:24 / /proc rw,relatime - proc proc rw\n", {"/proc"}},
      {"1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:1 /srv/lists /srv/bbs/FILES.TXT rw - ext4 x\n",
       {"/", "/srv/bbs/FILES.TXT"}},
      // A blank, a tab, a line feed and a backslash in a name; a backslash that escapes
      // nothing stays as it is.
      {"3 1 0:5 / /mnt/my\\040board rw - tmpfs t rw\n", {"/mnt/my board"}},
      {"3 1 0:5 / /a\\011b\\012c\\134d rw - tmpfs t rw", {"/a\tb\nc\\d"}},
      {"3 1 0:5 / /a\\9b\\04 rw - tmpfs t rw\n", {"/a\\9b\\04"}},
      // A line with fewer fields names nothing.
      {"3 1 0:5 /\n4 1 0:6 / /x rw - tmpfs t rw\n", {"/x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mountPointsIn(c.table), c.points) << c.table;
  }
}

TEST(MountPoints, AFileMountedInAFolderIsSeenThereAndNowhereElse) {
  ScratchDirectory scratch;
  scratch.writeFile("data/GENERAL.dir", "directory");
  scratch.writeFile("data/sub/x", "x");
  scratch.writeFile("FILES.TXT", "list");
  const int data = open(scratch.path("data").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int sub = open(scratch.path("data/sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(data, 0);
  ASSERT_GE(sub, 0);
  EXPECT_FALSE(mountedInFolder(data));
  EXPECT_EQ(mountedOnEntry(data, "GENERAL.dir"), false);
  if (mount(scratch.path("FILES.TXT").c_str(), scratch.path("data/GENERAL.dir").c_str(), nullptr,
            MS_BIND, nullptr) != 0) {
    close(data);
    close(sub);
    GTEST_SKIP() << "no bind mount can be made here";
  }
  // The answers are taken while the mount stands and checked after it is gone. The mount point's
  // folder is data itself, so data/sub does not match.
  const bool inData = mountedInFolder(data);
  const bool inSub = mountedInFolder(sub);
  const std::optional<bool> onTheEntry = mountedOnEntry(data, "GENERAL.dir");
  const std::optional<bool> onAnother = mountedOnEntry(data, "sub");
  umount2(scratch.path("data/GENERAL.dir").c_str(), MNT_DETACH);
  EXPECT_TRUE(inData);
  EXPECT_FALSE(inSub);
  EXPECT_EQ(onTheEntry, true);
  EXPECT_EQ(onAnother, false);
  EXPECT_FALSE(mountedInFolder(data));
  EXPECT_EQ(mountedOnEntry(data, "GENERAL.dir"), false);
  close(data);
  close(sub);
}

TEST(MountPoints, AFolderThatCannotBeNamedIsNeverTakenForFree) {
  // No link can be read for descriptor -1, so one query answers true and the other gives none.
  EXPECT_TRUE(mountedInFolder(-1));
  EXPECT_EQ(mountedOnEntry(-1, "FILES.TXT"), std::nullopt);
}

TEST(MountPoints, AnEntryIsOneNameInItsFolder) {
  const int root = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(root, 0);
  // The root's name is dropped before the "/" is added, which gives "/proc" and not "//proc".
  EXPECT_EQ(mountedOnEntry(root, "proc"), true);  // the tests need /proc
  EXPECT_EQ(mountedOnEntry(root, "proc/sys"), std::nullopt);
  EXPECT_EQ(mountedOnEntry(root, ""), std::nullopt);
  close(root);
}

}  // namespace
}  // namespace veldir
