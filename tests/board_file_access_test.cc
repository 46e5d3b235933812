// How the built binary touches the board's record files: it reads them and never holds one open
// for writing (no close-after-write notification for any of them), never opens a name that is
// not a regular file (a FIFO reached through a link is looked at, not opened), and still fails
// to open one that may not be written, on a read-only mount too.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/program_process.h"
#include "support/run_outcome.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::BoardFolder;

const std::string kBoard = R"(
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
  extended "Line one"
base "Linked" file="LINKED"
  entry "TWO.ZIP" "second" blocks=16
)";

/// Watches files and tells which inotify events came for each (by the name it was given).
class Watch {
 public:
  Watch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~Watch() {
    if (fd_ >= 0) close(fd_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  void add(const std::string& path, const std::string& name) {
    const int wd = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_MODIFY);
    ASSERT_GE(wd, 0) << path;
    names_[wd] = name;
  }

  /// The events of each name since the last call, or-ed together.
  std::map<std::string, std::uint32_t> events() {
    std::map<std::string, std::uint32_t> seen;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        seen[names_[event->wd]] |= event->mask;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return seen;
  }

 private:
  int fd_;
  std::map<int, std::string> names_;
};

TEST(BoardFiles, AreOpenedForReadingOnlyAndAFifoBehindALinkNeverOpened) {
  BoardFolder folder(kBoard);
  // LINKED.dir is a link to a FIFO: a base passed over without a word, the FIFO never opened.
  folder.makeDirectory("elsewhere");
  ASSERT_EQ(mkfifo(folder.path("elsewhere/pipe").c_str(), 0666), 0);
  ASSERT_EQ(unlink(folder.path("data/LINKED.dir").c_str()), 0);
  ASSERT_EQ(symlink("../elsewhere/pipe", folder.path("data/LINKED.dir").c_str()), 0);
  Watch watch;
  const std::vector<std::string> records = {"status.dat", "data/uploads.dat", "data/verbose.dat",
                                            "data/GENERAL.dir"};
  for (const std::string& name : records)
    watch.add(folder.path(name), name);
  watch.add(folder.path("elsewhere/pipe"), "pipe");

  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(folder.readFile("FILES.TXT").find("ONE.ZIP"), std::string::npos);

  const std::map<std::string, std::uint32_t> seen = watch.events();
  for (const std::string& name : records) {
    const auto found = seen.find(name);
    ASSERT_NE(found, seen.end()) << name << " was never opened";
    EXPECT_NE(found->second & IN_OPEN, 0u) << name;
    EXPECT_EQ(found->second & (IN_CLOSE_WRITE | IN_MODIFY), 0u) << name << " held for writing";
  }
  EXPECT_EQ(seen.count("pipe"), 0u) << "the FIFO was opened";
}

TEST(BoardFiles, OnAReadOnlyMountFailToOpen) {
  BoardFolder folder(kBoard);
  ScratchDirectory mountPoint;
  ScratchDirectory listFolder;
  if (mount(folder.path().c_str(), mountPoint.path().c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here";
  }
  const bool readOnly = mount(nullptr, mountPoint.path().c_str(), nullptr,
                              MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  const auto result = testing::runProcess(testing::veldirBinary(), {listFolder.path("FILES.TXT")},
                                          mountPoint.path());
  umount2(mountPoint.path().c_str(), MNT_DETACH);
  ASSERT_TRUE(readOnly) << "the bind mount could not be made read-only";
  // The status file is the first record file opened: it may not be written, so it fails.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(testing::lastLine(result.output), "STATUS.DAT: File not found.");
  EXPECT_EQ(folder.changedFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace veldir
