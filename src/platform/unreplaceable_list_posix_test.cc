#include "platform/unreplaceable_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// Sets or clears an inode flag (chattr) of a file; false where the file system or the user may
/// not.
bool changeFlag(const std::string& path, int flag, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool changed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | flag : flags & ~flag;
  changed = changed && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return changed;
}

TEST(UnreplaceableList, IsJudgedOnTheFileTheNameFinallyOpens) {
  ScratchDirectory scratch;
  scratch.writeFile("FILES.TXT", "last night's list\r\n");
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
    ScratchDirectory scratch;
    scratch.writeFile("FILES.TXT", "last night's list\r\n");
    const std::string list = scratch.path("FILES.TXT");
    if (!changeFlag(list, flag, true)) {
      GTEST_SKIP() << "the file system or the user may not set inode flags here";
    }
    const Unreplaceable flagged = unreplaceableListFile(list);
    changeFlag(list, flag, false);
    EXPECT_EQ(flagged, Unreplaceable::kAppendOnlyOrImmutable) << flag;
    EXPECT_EQ(unreplaceableListFile(list), Unreplaceable::kNo) << flag;
  }
}

}  // namespace
}  // namespace veldir
