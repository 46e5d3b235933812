#include "replacement/list_file_probe.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_directory.h"

namespace veldir {
namespace {

class PosixListFileProbeTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  MachineFileSystem files;
  MachineListFileProbe probe{files};
};

TEST_F(PosixListFileProbeTest, TheListFileIsWrittenWhereTheLinksAtTheEndOfItsNameLead) {
  scratch.writeFile("lists/FILES.TXT", "last night's list\r\n");
  ASSERT_EQ(symlink("lists/FILES.TXT", scratch.path("FILES.TXT").c_str()), 0);
  int error = -1;
  const std::optional<std::string> target = probe.listFileTarget(scratch.path("FILES.TXT"), error);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(error, 0);
  EXPECT_EQ(files.identify(*target), files.identify(scratch.path("lists/FILES.TXT")));
  // A name with no link at its end is its own target.
  EXPECT_EQ(probe.listFileTarget(scratch.path("lists/FILES.TXT"), error),
            scratch.path("lists/FILES.TXT"));
  // A list on the kernel's own file system could never be put in place; a plain file could.
  EXPECT_TRUE(probe.listFileNeverPutInPlace("/proc/self/comm"));
  EXPECT_FALSE(probe.listFileNeverPutInPlace(scratch.path("lists/FILES.TXT")));
}

TEST_F(PosixListFileProbeTest, ALinkedFileTellsItsNumberOfNames) {
  scratch.writeFile("FILES.TXT", "list");
  std::optional<LinkedFile> file = probe.linkedFile(scratch.path("FILES.TXT"));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->identity, files.identify(scratch.path("FILES.TXT")));
  EXPECT_EQ(file->links, 1u);
  ASSERT_EQ(link(scratch.path("FILES.TXT").c_str(), scratch.path("OTHER.TXT").c_str()), 0);
  file = probe.linkedFile(scratch.path("FILES.TXT"));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->links, 2u);
  EXPECT_EQ(probe.linkedFile(scratch.path("missing")), std::nullopt);
}

TEST_F(PosixListFileProbeTest, APlainFolderHoldsNothingButFilesAndFoldersAndNothingMounted) {
  // A folder left alone for over two seconds, so that its times would show any change, is
  // listed, then changed: whatever the listing found, the change is seen.
  struct Case {
    const char* what;
    std::function<bool(const ScratchDirectory&)> change;  // false where it cannot be made here
    bool plain;
  };
  const Case cases[] = {
      {"unchanged", [](const ScratchDirectory&) { return true; }, true},
      {"a link made after the listing",
       [](const ScratchDirectory& s) {
         return symlink("GENERAL.DIR", s.path("data/LINK.DIR").c_str()) == 0;
       },
       false},
      {"a FIFO made after the listing",
       [](const ScratchDirectory& s) { return mkfifo(s.path("data/PIPE.DIR").c_str(), 0666) == 0; },
       false},
      {"a file mounted on an entry after the listing",
       [](const ScratchDirectory& s) {
         return mount(s.path("other.dat").c_str(), s.path("data/GENERAL.DIR").c_str(), nullptr,
                      MS_BIND, nullptr) == 0;
       },
       false},
  };
  std::vector<std::unique_ptr<ScratchDirectory>> boards;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    boards.push_back(std::make_unique<ScratchDirectory>());
    boards.back()->writeFile("data/GENERAL.DIR", "directory");
    boards.back()->writeFile("data/sub/x", "x");
    boards.back()->writeFile("other.dat", "other");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const ScratchDirectory& board = *boards[i];
    MachineFileSystem machine(board.path());
    MachineListFileProbe machineProbe(machine);
    ASSERT_TRUE(machine.listDirectory("data"));
    EXPECT_EQ(machineProbe.plainFolder("data"), machine.identify("data")) << c.what;
    if (!c.change(board)) {
      std::printf("skipped: %s (cannot be made here)\n", c.what);
      continue;
    }
    const std::optional<FileIdentity> after = machineProbe.plainFolder("data");
    umount2(board.path("data/GENERAL.DIR").c_str(), MNT_DETACH);
    EXPECT_EQ(after.has_value(), c.plain) << c.what;
  }
  // Not plain from the start: a folder holding a link; and a folder that is not there.
  scratch.writeFile("linked/A.DIR", "a");
  ASSERT_EQ(symlink("A.DIR", scratch.path("linked/B.DIR").c_str()), 0);
  EXPECT_EQ(probe.plainFolder(scratch.path("linked")), std::nullopt);
  EXPECT_EQ(probe.plainFolder(scratch.path("missing")), std::nullopt);
}

}  // namespace
}  // namespace veldir
