#include "replacement/history_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "replacement/list_file_replacement.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

std::string readAll(File& file) {
  std::string bytes(4096, '\0');
  const std::int64_t got = file.readAt(0, bytes.data(), bytes.size());
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// The old history is opened only where it is a regular file; anything else is told by its
// kind, and none of them is opened (a FIFO's open would wait for a writer).
TEST(HistoryFilePosix, OpensOnlyARegularFile) {
  ScratchDirectory folder;
  folder.writeFile("plain", "veldir-history 1\nend 0\n");
  folder.makeDirectory("folder");
  ASSERT_EQ(mkfifo(folder.path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("plain", folder.path("link").c_str()), 0);
  const struct {
    const char* name;
    HistoryOpen result;
  } cases[] = {
      {"plain", HistoryOpen::kOpened},    {"link", HistoryOpen::kOpened},
      {"missing", HistoryOpen::kMissing}, {"folder", HistoryOpen::kFolder},
      {"fifo", HistoryOpen::kNotRegular}, {"/dev/null", HistoryOpen::kNotRegular},
      {"plain/x", HistoryOpen::kFailed},
  };
  MachineFileSystem files(folder.path());
  replaceListFilesIn(files);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedHistory opened = files.openHistoryFile(c.name);
    EXPECT_EQ(opened.result, c.result);
    EXPECT_EQ(opened.file != nullptr, c.result == HistoryOpen::kOpened);
    if (opened.file) {
      EXPECT_EQ(readAll(*opened.file), "veldir-history 1\nend 0\n");
    }
  }
}

// The new history is written beside the old one and takes its place only at the close, with
// the old one's mode, through a link at the end of its name; discarded, it leaves nothing.
TEST(HistoryFilePosix, ReplacesTheOldOneAtTheCloseKeepingItsMode) {
  ScratchDirectory folder;
  folder.writeFile("kept.txt", "old\n");
  ASSERT_EQ(chmod(folder.path("kept.txt").c_str(), 0604), 0);
  ASSERT_EQ(symlink("kept.txt", folder.path("history").c_str()), 0);
  MachineFileSystem files(folder.path());
  replaceListFilesIn(files);
  int error = 0;
  {
    auto discarded = files.createHistoryFile("history", error);
    ASSERT_NE(discarded, nullptr) << error;
    ASSERT_EQ(discarded->write("never\n", 6), 0);
    EXPECT_EQ(entryNamesIn(folder.path()).size(), 3u) << "the new history is not beside the old one";
  }
  EXPECT_EQ(entryNamesIn(folder.path()), (std::set<std::string>{"history", "kept.txt"}));
  auto next = files.createHistoryFile("history", error);
  ASSERT_NE(next, nullptr) << error;
  ASSERT_EQ(next->write("new\n", 4), 0);
  ASSERT_EQ(next->sync(), 0);
  EXPECT_EQ(folder.readFile("kept.txt"), "old\n") << "the flush put the new history in place";
  ASSERT_EQ(next->close(), 0);
  EXPECT_EQ(folder.readFile("kept.txt"), "new\n");
  EXPECT_EQ(entryNamesIn(folder.path()), (std::set<std::string>{"history", "kept.txt"}));
  struct stat st {};
  ASSERT_EQ(lstat(folder.path("history").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced, not what it leads to";
  ASSERT_EQ(stat(folder.path("kept.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// A turn is a lock on the history's folder: another holder makes it wait, and an interrupt
// ends the wait without a turn.
TEST(HistoryFilePosix, ATurnWaitsForTheFolderItsHistoryIsIn) {
  ScratchDirectory folder;
  folder.makeDirectory("h");
  const int held = open(folder.path("h").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ManualInterrupt interrupt;
  MachineFileSystem files(interrupt, folder.path());
  replaceListFilesIn(files);
  // An alarm cuts the wait short; the interrupt asked by then ends it.
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
  interrupt.request();
  alarm(1);
  int error = 0;
  EXPECT_EQ(files.takeHistoryTurn("h/history.txt", error), nullptr);
  EXPECT_EQ(error, EINTR);
  alarm(0);
  sigaction(SIGALRM, &before, nullptr);
  interrupt.clear();
  close(held);
  auto turn = files.takeHistoryTurn("h/history.txt", error);
  ASSERT_NE(turn, nullptr);
  // Held now: another lock on the folder cannot be had until the turn ends.
  const int other = open(folder.path("h").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  turn.reset();
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

}  // namespace
}  // namespace veldir
