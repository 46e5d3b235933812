#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "base/run_end.h"
#include "platform/file_result.h"
#include "platform/held_folder.h"
#include "platform/interrupt.h"
#include "support/process_state.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

class PosixFileSystemTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  MachineFileSystem files;
};

TEST_F(PosixFileSystemTest, RecordFileReadsAtOffsetsAndReportsSize) {
  scratch.writeFile("data.dat", "0123456789");
  int error = -1;
  std::unique_ptr<File> file = files.openRecordFile(scratch.path("data.dat"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(error, 0);
  char buffer[8] = {};
  EXPECT_EQ(file->readAt(6, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file->readAt(10, buffer, sizeof buffer), 0);
  EXPECT_EQ(file->size(), 10);
  scratch.writeFile("data.dat", "0123");  // the size is asked afresh
  EXPECT_EQ(file->size(), 4);
  EXPECT_EQ(file->close(), 0);
  EXPECT_EQ(file->close(), 0);
}

TEST_F(PosixFileSystemTest, RecordFileThatIsNoRegularFileFailsAsMissingWithoutBlocking) {
  scratch.makeDirectory("folder");
  ASSERT_EQ(mkfifo(scratch.path("fifo").c_str(), 0666), 0);
  ASSERT_EQ(symlink("fifo", scratch.path("link-to-fifo").c_str()), 0);
  const testing::BlockingGuard guard;
  for (const std::string& path :
       {scratch.path("missing"), scratch.path("folder"), scratch.path("fifo"),
        scratch.path("link-to-fifo"), std::string("/dev/null")}) {
    int error = 0;
    EXPECT_EQ(files.openRecordFile(path, error), nullptr) << path;
    EXPECT_EQ(error, ENOENT) << path;
  }
}

TEST_F(PosixFileSystemTest, RecordFileThatMayNotBeWrittenFailsToOpen) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  scratch.writeFile("status.dat", "x");
  ASSERT_EQ(chmod(scratch.path("status.dat").c_str(), 0444), 0);
  int error = 0;
  EXPECT_EQ(files.openRecordFile(scratch.path("status.dat"), error), nullptr);
  EXPECT_EQ(error, EACCES);
}

TEST_F(PosixFileSystemTest, AccessCheckTellsReadingFromWritingWithoutOpening) {
  scratch.writeFile("board.dat", "x");
  EXPECT_EQ(files.checkAccess(scratch.path("board.dat"), AccessWanted::kRead), 0);
  EXPECT_EQ(files.checkAccess(scratch.path("board.dat"), AccessWanted::kWrite), 0);
  EXPECT_EQ(files.checkAccess(scratch.path("missing"), AccessWanted::kRead), ENOENT);
  // A file that may be read and not written: by its mode, or, for root, on a read-only mount.
  ScratchDirectory mountPoint;
  std::string readOnly = scratch.path("board.dat");
  int refused = EACCES;
  if (geteuid() == 0) {
    if (mount(scratch.path().c_str(), mountPoint.path().c_str(), nullptr, MS_BIND, nullptr) != 0) {
      GTEST_SKIP() << "root may write any file, and no read-only mount can be made here";
    }
    const bool remounted = mount(nullptr, mountPoint.path().c_str(), nullptr,
                                 MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    readOnly = mountPoint.path("board.dat");
    refused = EROFS;
    const int read = files.checkAccess(readOnly, AccessWanted::kRead);
    const int write = files.checkAccess(readOnly, AccessWanted::kWrite);
    umount2(mountPoint.path().c_str(), MNT_DETACH);
    ASSERT_TRUE(remounted) << "the bind mount could not be made read-only";
    EXPECT_EQ(read, 0);
    EXPECT_EQ(write, refused);
    return;
  }
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  EXPECT_EQ(files.checkAccess(readOnly, AccessWanted::kRead), 0);
  EXPECT_EQ(files.checkAccess(readOnly, AccessWanted::kWrite), refused);
}

TEST_F(PosixFileSystemTest, TextFileOpensPipesAndDevicesButNotDirectories) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "piped", 5), 5);
  ::close(fds[1]);
  int error = -1;
  std::unique_ptr<File> piped = files.openTextFile("/dev/fd/" + std::to_string(fds[0]), error);
  ::close(fds[0]);
  ASSERT_NE(piped, nullptr);
  char buffer[16] = {};
  EXPECT_EQ(piped->read(buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "piped");
  EXPECT_EQ(piped->read(buffer, sizeof buffer), 0);

  std::unique_ptr<File> device = files.openTextFile("/dev/null", error);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->read(buffer, sizeof buffer), 0);

  scratch.makeDirectory("folder");
  EXPECT_EQ(files.openTextFile(scratch.path("folder"), error), nullptr);
  EXPECT_NE(error, 0);
  EXPECT_EQ(files.openTextFile(scratch.path("missing"), error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

TEST(WriteFailureCodeTest, LackOfSpaceIsShortWriteElseTheErrorNumber) {
  EXPECT_EQ(writeFailureCode(ENOSPC), kShortWrite);
  EXPECT_EQ(writeFailureCode(EDQUOT), kShortWrite);
  EXPECT_EQ(writeFailureCode(EIO), EIO);
  EXPECT_EQ(writeFailureCode(EPIPE), EPIPE);
}

TEST_F(PosixFileSystemTest, IdentifyFollowsLinksAndExistsDoesNot) {
  scratch.writeFile("a", "1");
  scratch.writeFile("b", "2");
  ASSERT_EQ(symlink("a", scratch.path("to-a").c_str()), 0);
  ASSERT_EQ(symlink("gone", scratch.path("dangling").c_str()), 0);
  const std::optional<FileIdentity> a = files.identify(scratch.path("a"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(files.identify(scratch.path("to-a")), a);
  EXPECT_NE(files.identify(scratch.path("b")), a);
  EXPECT_EQ(files.identify(scratch.path("dangling")), std::nullopt);
  EXPECT_TRUE(files.exists(scratch.path("dangling")));
  EXPECT_FALSE(files.exists(scratch.path("gone")));
}

/// The names of a folder are reached from it, held open: a folder replaced during the run (the
/// board restored from a backup, say) is seen once the held folder is looked at again, within
/// HeldFolder::kNamesBetweenLooks names, by every call, and never again as the folder it was.
TEST_F(PosixFileSystemTest, AFolderReplacedDuringTheRunIsSeenByEveryCall) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*replace)(const ScratchDirectory&);
  } cases[] = {
      {"renamed away, another put in its place",
       [](const ScratchDirectory& s) { fs::rename(s.path("data"), s.path("data.old")); }},
      {"removed, another made in its place",
       [](const ScratchDirectory& s) { fs::remove_all(s.path("data")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory board;
    board.writeFile("data/A.DIR", "old");
    board.writeFile("data/B.DIR", "old");
    MachineFileSystem machine;
    const auto contents = [&](const std::string& name) -> std::string {
      int error = 0;
      const std::unique_ptr<File> file = machine.openRecordFile(board.path(name), error);
      if (!file) return "error " + std::to_string(error);
      char bytes[8] = {};
      const std::int64_t got = file->readAt(0, bytes, sizeof bytes);
      return std::string(bytes, static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    };
    // Names in a row in the folder: it is held from the second on.
    ASSERT_EQ(contents("data/A.DIR"), "old");
    ASSERT_EQ(contents("data/B.DIR"), "old");
    ASSERT_TRUE(machine.identify(board.path("data/A.DIR")).has_value());

    c.replace(board);
    board.writeFile("data/A.DIR", "new");
    board.writeFile("data/C.DIR", "new");
    // The folder is looked at again within so many names.
    for (int i = 0; i < HeldFolder::kNamesBetweenLooks; ++i)
      machine.exists(board.path("data/A.DIR"));

    EXPECT_EQ(contents("data/A.DIR"), "new");
    struct stat now {};
    ASSERT_EQ(::stat(board.path("data/C.DIR").c_str(), &now), 0);
    const FileIdentity madeNow{static_cast<std::uint64_t>(now.st_dev),
                               static_cast<std::uint64_t>(now.st_ino)};
    EXPECT_EQ(machine.identify(board.path("data/C.DIR")), madeNow);
    const std::optional<FileStatus> status = machine.status(board.path("data/C.DIR"));
    EXPECT_EQ(status ? std::optional<FileIdentity>(status->identity) : std::nullopt, madeNow);
    EXPECT_TRUE(machine.exists(board.path("data/C.DIR")));
    EXPECT_FALSE(machine.exists(board.path("data/B.DIR")));
    EXPECT_EQ(machine.checkAccess(board.path("data/C.DIR"), AccessWanted::kRead), 0);
    EXPECT_EQ(contents("data/B.DIR"), "error " + std::to_string(ENOENT));
  }
}

/// A name too long for the system fails as such whether or not its folder is held: it is never
/// reached from the folder by its last component.
TEST_F(PosixFileSystemTest, ANameTooLongFailsAsSuchThoughItsFolderIsHeld) {
  // Folders of up to 250 characters, nested until the folder's name is just short of the limit,
  // and a file in it whose full name is past it (made from the folder, as no name reaches it).
  std::string folder = scratch.path();
  const std::size_t folderSize = PATH_MAX - 150;
  while (folder.size() < folderSize) {
    folder += "/" + std::string(std::min<std::size_t>(250, folderSize - folder.size() - 1), 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  }
  const std::string leaf(200, 'f');
  const int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(at, 0);
  const int made = ::openat(at, leaf.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(made, 0);
  ::close(made);
  ::close(at);
  const std::string path = folder + "/" + leaf;
  ASSERT_GE(path.size(), static_cast<std::size_t>(PATH_MAX));
  for (int i = 0; i < 3; ++i) {
    int error = 0;
    EXPECT_EQ(files.openRecordFile(path, error), nullptr) << i;
    EXPECT_EQ(error, ENAMETOOLONG) << i;
    EXPECT_EQ(files.identify(path), std::nullopt) << i;
    EXPECT_FALSE(files.exists(path)) << i;
    EXPECT_EQ(files.checkAccess(path, AccessWanted::kRead), ENAMETOOLONG) << i;
  }
}

/// A held folder takes a descriptor only where the process may open plenty: under a low limit
/// a run has every descriptor it had before, and runs short of them where it always did.
TEST_F(PosixFileSystemTest, AFolderIsHeldOnlyWhereDescriptorsArePlenty) {
  scratch.writeFile("data/A.DIR", "a");
  scratch.writeFile("data/B.DIR", "b");
  const auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const struct {
    rlim_t limit;
    long held;  // the descriptors held once the names are reached
  } cases[] = {{HeldFolder::kDescriptorsForAHold - 1, 0}, {HeldFolder::kDescriptorsForAHold, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    if (c.limit > before.rlim_max) continue;
    struct rlimit lowered = before;
    lowered.rlim_cur = c.limit;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    {
      MachineFileSystem machine;
      const long open = openDescriptors();
      for (const char* name : {"data/A.DIR", "data/B.DIR", "data/A.DIR"}) {
        int error = 0;
        EXPECT_NE(machine.openRecordFile(scratch.path(name), error), nullptr) << name;
      }
      EXPECT_EQ(openDescriptors() - open, c.held);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  }
}

TEST_F(PosixFileSystemTest, ListingIsInByteOrderWithoutDotEntries) {
  for (const char* name : {"b", "\xE9t\xE9", "a", "B", "Z.DAT"})
    scratch.writeFile(name, "");
  scratch.makeDirectory("c");
  const auto names = files.listDirectory(scratch.path());
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, (std::vector<std::string>{"B", "Z.DAT", "a", "b", "c", "\xE9t\xE9"}));
  // Where it cannot be listed, the failure code tells why, as an open's does.
  struct Failed {
    const char* name;
    int error;
  };
  for (const Failed& c : {Failed{"missing", ENOENT}, Failed{"a", ENOTDIR}}) {
    int error = 0;
    EXPECT_EQ(files.listDirectory(scratch.path(c.name), error), std::nullopt) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

}  // namespace
}  // namespace veldir
