#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>

#include "platform/win32_file.h"
#include "replacement/history_file.h"
#include "replacement/list_file_replacement.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

std::set<std::string> namesIn(const ScratchDirectory& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW((*systemName(folder.path()) + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = utf8Name(entry.cFileName);
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

DWORD attributesOf(const ScratchDirectory& folder, const std::string& name) {
  return GetFileAttributesW(systemName(folder.path(name))->c_str());
}

// The old history is opened only where it is a file on the disk: a folder and a DOS device
// are told by their kind and never opened.
TEST(HistoryFileWindows, OpensOnlyAFileOnTheDisk) {
  ScratchDirectory folder;
  folder.writeFile("plain", "veldir-history 1\r\nend 0\r\n");
  folder.makeDirectory("folder");
  const struct {
    const char* name;
    HistoryOpen result;
  } cases[] = {
      {"plain", HistoryOpen::kOpened},    {"PLAIN", HistoryOpen::kOpened},
      {"missing", HistoryOpen::kMissing}, {"folder", HistoryOpen::kFolder},
      {"NUL", HistoryOpen::kNotRegular},  {"folder\\con.txt", HistoryOpen::kNotRegular},
      {"plain\\x", HistoryOpen::kFailed},
  };
  MachineFileSystem files(folder.path());
  replaceListFilesIn(files);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedHistory opened = files.openHistoryFile(c.name);
    EXPECT_EQ(opened.result, c.result);
    EXPECT_EQ(opened.file != nullptr, c.result == HistoryOpen::kOpened);
  }
}

// The new history is written beside the old one and takes its place only at the close, with
// its hidden attribute; discarded, it leaves nothing. One with the read-only attribute, which
// the system will not rename over, is refused before anything is made.
TEST(HistoryFileWindows, ReplacesTheOldOneAtTheCloseAndRefusesAReadOnlyOne) {
  ScratchDirectory folder;
  folder.writeFile("history.txt", "old\n");
  ASSERT_TRUE(
      SetFileAttributesW(systemName(folder.path("history.txt"))->c_str(), FILE_ATTRIBUTE_HIDDEN));
  MachineFileSystem files(folder.path());
  replaceListFilesIn(files);
  int error = 0;
  {
    auto discarded = files.createHistoryFile("history.txt", error);
    ASSERT_NE(discarded, nullptr) << error;
    ASSERT_EQ(discarded->write("never\n", 6), 0);
    EXPECT_EQ(namesIn(folder).size(), 2u) << "the new history is not beside the old one";
  }
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.txt"});
  auto next = files.createHistoryFile("history.txt", error);
  ASSERT_NE(next, nullptr) << error;
  ASSERT_EQ(next->write("new\n", 4), 0);
  ASSERT_EQ(next->sync(), 0);
  EXPECT_EQ(folder.readFile("history.txt"), "old\n") << "the flush put the new history in place";
  ASSERT_EQ(next->close(), 0);
  EXPECT_EQ(folder.readFile("history.txt"), "new\n");
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.txt"});
  EXPECT_NE(attributesOf(folder, "history.txt") & FILE_ATTRIBUTE_HIDDEN, 0u);

  ASSERT_TRUE(
      SetFileAttributesW(systemName(folder.path("history.txt"))->c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(files.createHistoryFile("history.txt", error), nullptr);
  EXPECT_EQ(error, static_cast<int>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.txt"});
  EXPECT_EQ(folder.readFile("history.txt"), "new\n");
  SetFileAttributesW(systemName(folder.path("history.txt"))->c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A turn is a mutex named after the history's full name: another spelling of the same history
// waits for it (an interrupt ends the wait without a turn), another history does not, and the
// turn ended lets the next one go. (A mutex is held by a thread: the other turns are taken on
// one of their own.)
TEST(HistoryFileWindows, ATurnWaitsForAnotherOnTheSameHistoryOnly) {
  ScratchDirectory folder;
  folder.makeDirectory("h");
  MachineFileSystem files(folder.path());
  replaceListFilesIn(files);
  int error = 0;
  auto held = files.takeHistoryTurn("h/history.txt", error);
  ASSERT_NE(held, nullptr) << error;

  ManualInterrupt interrupt;
  MachineFileSystem other(interrupt, folder.path());
  replaceListFilesIn(other);
  interrupt.request();
  bool waitedAndEnded = false;
  bool anotherTaken = false;
  int waitError = 0;
  std::thread([&] {
    waitedAndEnded = other.takeHistoryTurn("H\\.\\HISTORY.TXT", waitError) == nullptr;
    int anotherError = 0;
    anotherTaken = other.takeHistoryTurn("h\\other.txt", anotherError) != nullptr;
  }).join();
  EXPECT_TRUE(waitedAndEnded);
  EXPECT_EQ(waitError, static_cast<int>(ERROR_OPERATION_ABORTED));
  EXPECT_TRUE(anotherTaken);

  held.reset();
  interrupt.clear();
  bool takenAfter = false;
  std::thread([&] {
    int afterError = 0;
    takenAfter = other.takeHistoryTurn("H\\HISTORY.TXT", afterError) != nullptr;
  }).join();
  EXPECT_TRUE(takenAfter);
}

}  // namespace
}  // namespace veldir
