// The list files that cannot be replaced by a rename (a second hard link, a folder that may not
// be written or only takes appends, a name with no room for a temporary name beside it), through
// the built binary: a failed run leaves the old list byte for byte, a good run puts the new one
// in its place (every link of it), and neither leaves a file behind, beside the list or in the
// system's temporary folder.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"
#include "support/two_entry_board.h"

namespace veldir {
namespace {

using testing::BoardFolder;

using testing::kOldList;
using testing::kTwoEntryBoard;

constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

/// The entry names of an open folder.
std::set<std::string> namesIn(int folder) {
  std::set<std::string> names;
  DIR* dir = fdopendir(openat(folder, ".", kFolderOpen));
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

/// The bytes of an entry of an open folder; none when it cannot be read.
std::optional<std::string> readIn(int folder, const std::string& leaf) {
  const int fd = openat(folder, leaf.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

ino_t inodeIn(int folder, const std::string& leaf) {
  struct stat st {};
  return fstatat(folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_ino : 0;
}

/// Removes an entry of an open folder and everything below it, by descriptor: for trees whose
/// full names are longer than the system takes.
void removeTreeIn(int folder, const std::string& leaf) {
  const int below = openat(folder, leaf.c_str(), kFolderOpen | O_NOFOLLOW);
  if (below < 0) {
    unlinkat(folder, leaf.c_str(), 0);
    return;
  }
  for (const std::string& name : namesIn(below))
    removeTreeIn(below, name);
  close(below);
  unlinkat(folder, leaf.c_str(), AT_REMOVEDIR);
}

/// Where a case puts the list file, and what it holds for the case's lifetime.
struct ListPlace {
  /// The list file as veldir is given it (relative to the board's folder).
  std::string argument;
  /// The folder it stands in, open; its leaf there.
  int folder = -1;
  std::string leaf = "FILES.TXT";
  /// A second hard link to it in the same folder, if any.
  std::string otherLink;
  bool hasOldList = true;
  /// What the old list holds, where there is one.
  std::string oldList = kOldList;
  /// Undoes what the case did to the folder (a flag, a mode, a deep tree), before the board's
  /// folder is removed.
  std::function<void()> undo;
  std::string skipped;  // why the case cannot be made here

  ListPlace() = default;
  ListPlace(const ListPlace&) = delete;
  ListPlace& operator=(const ListPlace&) = delete;
  ~ListPlace() {
    if (undo) undo();
    if (folder >= 0) close(folder);
  }
};

/// Sets an inode flag (chattr) of an open folder; false where the file system or the user may
/// not.
bool changeFlag(int folder, int flag, bool on) {
  int flags = 0;
  if (ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0) return false;
  flags = on ? flags | flag : flags & ~flag;
  return ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0;
}

/// The list in out/, that folder given an inode flag once the old list is there.
void inFlaggedFolder(const BoardFolder& board, ListPlace& place, int flag, bool hasOldList) {
  board.makeDirectory("out");
  if (hasOldList) board.writeFile("out/FILES.TXT", kOldList);
  place.argument = "out/FILES.TXT";
  place.hasOldList = hasOldList;
  place.folder = open(board.path("out").c_str(), kFolderOpen);
  if (!changeFlag(place.folder, flag, true)) {
    place.skipped = "the file system or the user may not set inode flags here";
    return;
  }
  const int fd = place.folder;
  place.undo = [fd, flag] { changeFlag(fd, flag, false); };
}

void hardLinked(const BoardFolder& board, ListPlace& place) {
  board.writeFile("FILES.TXT", place.oldList);
  link(board.path("FILES.TXT").c_str(), board.path("PUBLISHED.TXT").c_str());
  place.argument = "FILES.TXT";
  place.otherLink = "PUBLISHED.TXT";
  place.folder = open(board.path().c_str(), kFolderOpen);
}

/// An old list many times longer than the new one (and than the copy's pieces): the new list
/// must end where it ends, with nothing of last night's tail after it.
void hardLinkedLongerOldList(const BoardFolder& board, ListPlace& place) {
  place.oldList.clear();
  for (int i = 0; i < 40000; ++i)
    place.oldList += "OLD" + std::to_string(i) + ".ZIP  last night's entry\r\n";
  hardLinked(board, place);
}

/// A folder that may not be written: immutable for root (whom no mode stops), mode 0555 for
/// anyone else.
void readOnlyFolder(const BoardFolder& board, ListPlace& place) {
  if (geteuid() == 0) return inFlaggedFolder(board, place, FS_IMMUTABLE_FL, true);
  board.makeDirectory("out");
  board.writeFile("out/FILES.TXT", kOldList);
  place.argument = "out/FILES.TXT";
  place.folder = open(board.path("out").c_str(), kFolderOpen);
  chmod(board.path("out").c_str(), 0555);
  const std::string out = board.path("out");
  place.undo = [out] { chmod(out.c_str(), 0755); };
}

void appendOnlyFolder(const BoardFolder& board, ListPlace& place) {
  inFlaggedFolder(board, place, FS_APPEND_FL, true);
}

void newInAppendOnlyFolder(const BoardFolder& board, ListPlace& place) {
  inFlaggedFolder(board, place, FS_APPEND_FL, false);
}

/// A list whose name the system still takes (4,094 bytes) but whose folder leaves no room for
/// a temporary name beside it.
void temporaryNameTooLong(const BoardFolder& board, ListPlace& place) {
  constexpr std::size_t kFolderLength = 4084;
  int at = open(board.path().c_str(), kFolderOpen);
  std::string folder;
  while (at >= 0 && folder.size() < kFolderLength) {
    const std::size_t room = kFolderLength - folder.size() - (folder.empty() ? 0 : 1);
    const std::string component(std::min<std::size_t>(room, 250), 'd');
    folder += (folder.empty() ? "" : "/") + component;
    const int next =
        mkdirat(at, component.c_str(), 0755) == 0 ? openat(at, component.c_str(), kFolderOpen) : -1;
    close(at);
    at = next;
  }
  const int top = open(board.path().c_str(), kFolderOpen);
  place.undo = [top] {
    removeTreeIn(top, std::string(250, 'd'));
    close(top);
  };
  if (at < 0) {
    place.skipped = "the deep folder cannot be made here";
    return;
  }
  place.folder = at;
  place.argument = folder + "/FILES.TXT";
  const int fd = openat(at, "FILES.TXT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, kOldList.data(), kOldList.size()), static_cast<ssize_t>(kOldList.size()));
  close(fd);
}

struct InPlaceCase {
  const char* name;
  void (*setUp)(const BoardFolder&, ListPlace&);
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
  *os << c.name;
}

const InPlaceCase kInPlaceCases[] = {
    {"hardLinked", hardLinked},
    {"hardLinkedLongerOldList", hardLinkedLongerOldList},
    {"readOnlyFolder", readOnlyFolder},
    {"appendOnlyFolder", appendOnlyFolder},
    {"newInAppendOnlyFolder", newInAppendOnlyFolder},
    {"temporaryNameTooLong", temporaryNameTooLong},
};

/// Runs veldir with its list file at place, the system's temporary folder being staging.
testing::ProcessResult runWithTemporaryFolder(const BoardFolder& board, const ListPlace& place,
                                              const ScratchDirectory& staging) {
  return testing::runProcess("/usr/bin/env",
                             {"TMPDIR=" + staging.path(), testing::veldirBinary(), place.argument},
                             board.path());
}

/// The list the board gives, from a run into a fresh folder.
std::string cleanList() {
  BoardFolder folder(kTwoEntryBoard);
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  return folder.readFile("FILES.TXT");
}

class ListFileInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(ListFileInPlace, KeepsTheOldListUntilTheRunHasSucceeded) {
  const InPlaceCase& c = GetParam();
  BoardFolder board(kTwoEntryBoard);
  ScratchDirectory staging;
  ListPlace place;
  c.setUp(board, place);
  if (!place.skipped.empty()) GTEST_SKIP() << place.skipped;
  ASSERT_GE(place.folder, 0);
  const std::set<std::string> namesBefore = namesIn(place.folder);
  const ino_t inodeBefore = inodeIn(place.folder, place.leaf);
  const std::string uploads = board.readFile("data/uploads.dat");

  std::filesystem::remove(board.path("data/uploads.dat"));
  const auto failed = runWithTemporaryFolder(board, place, staging);
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  EXPECT_NE(failed.output.find("** Error opening \"data/uploads.dat\""), std::string::npos)
      << failed.output;
  const std::optional<std::string> old =
      place.hasOldList ? std::optional<std::string>(place.oldList) : std::nullopt;
  EXPECT_EQ(readIn(place.folder, place.leaf), old) << "the failed run changed the old list";
  if (!place.otherLink.empty()) {
    EXPECT_EQ(readIn(place.folder, place.otherLink), old);
  }
  EXPECT_EQ(inodeIn(place.folder, place.leaf), inodeBefore);
  EXPECT_EQ(namesIn(place.folder), namesBefore) << "a file was left beside the list";
  EXPECT_EQ(entryNamesIn(staging.path()), std::set<std::string>{})
      << "a file was left in the temporary folder";

  board.writeFile("data/uploads.dat", uploads);
  const auto good = runWithTemporaryFolder(board, place, staging);
  EXPECT_EQ(good.exitCode, 0) << good.output;
  const std::string list = cleanList();
  EXPECT_EQ(readIn(place.folder, place.leaf), list);
  if (!place.otherLink.empty()) {
    EXPECT_EQ(readIn(place.folder, place.otherLink), list);
    EXPECT_EQ(inodeIn(place.folder, place.otherLink), inodeIn(place.folder, place.leaf));
  }
  std::set<std::string> namesAfter = namesBefore;
  namesAfter.insert(place.leaf);
  EXPECT_EQ(namesIn(place.folder), namesAfter) << "a file was left beside the list";
  EXPECT_EQ(entryNamesIn(staging.path()), std::set<std::string>{})
      << "a file was left in the temporary folder";
}

INSTANTIATE_TEST_SUITE_P(Cases, ListFileInPlace, ::testing::ValuesIn(kInPlaceCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace veldir
