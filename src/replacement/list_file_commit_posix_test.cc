/*
 * Runs each test against both ways a list file is replaced and checks one boundary: before the
 * close succeeds the old list must survive, and afterwards the new one stands. An interrupt is
 * tested within the process. Signals are raised in the child processes of death tests, where the
 * exit status or the killing signal carries the verdict back, while the files on disk remain for
 * the parent to read.
 */
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "base/run_end.h"
#include "platform/fatal_signal.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "platform/list_file_commit.h"
#include "replacement/list_file_replacement.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

const std::string kOld = "last night's list\r\n";
// At 16 bytes this is shorter than the 19 of kOld, so a copy over the old list must also cut off
// its last 3 bytes, or the content checks fail.
const std::string kNew = "tonight's list\r\n";

/// The list file's kinds of replacement: by a rename, or copied over a list with a second link.
enum class Replacement { kRename, kCopy };

class ListFileCommitPoint : public ::testing::TestWithParam<Replacement> {
 protected:
  void SetUp() override {
    scratch_.writeFile("FILES.TXT", kOld);
    if (GetParam() == Replacement::kCopy) {
      // The second name raises the link count to 2, which is what selects the copy; without it
      // both parameters would test the rename.
      ASSERT_EQ(link(list().c_str(), scratch_.path("PUBLISHED.TXT").c_str()), 0);
    }
  }
  std::string list() const { return scratch_.path("FILES.TXT"); }
  /// Writes the new list through files and closes it: 0 or the close's failure.
  static int replace(FileSystem& files, const std::string& name) {
    // Failures to create or write come back through the same int as the close's, so callers need
    // only compare with 0.
    int error = 0;
    auto file = files.createTextFile(name, error);
    if (!file) return error;
    if (const int written = file->write(kNew.data(), kNew.size())) return written;
    return file->close();
  }

  ScratchDirectory scratch_;
};

TEST_P(ListFileCommitPoint, AnInterruptAskedBeforeItKeepsTheOldList) {
  ManualInterrupt interrupt;
  MachineFileSystem files(interrupt);
  replaceListFilesIn(files);
  int error = 0;
  auto file = files.createTextFile(list(), error);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->write(kNew.data(), kNew.size()), 0);
  interrupt.request();
  EXPECT_THROW(file->close(), Interrupted);
  // Destroying the file first means the check below sees the folder after any cleanup by its
  // destructor.
  file.reset();
  EXPECT_EQ(scratch_.readFile("FILES.TXT"), kOld);
  EXPECT_FALSE(files.listFileCommit().inPlace);
}

TEST_P(ListFileCommitPoint, IsInPlaceOnceClosedAndAfreshAtTheNextOpen) {
  MachineFileSystem files;
  replaceListFilesIn(files);
  ASSERT_EQ(replace(files, list()), 0);
  EXPECT_EQ(scratch_.readFile("FILES.TXT"), kNew);
  EXPECT_TRUE(files.listFileCommit().inPlace);
  int error = 0;
  auto next = files.createTextFile(list(), error);
  ASSERT_TRUE(next);
  // Opening alone clears the flag: the second file is neither written nor closed here.
  EXPECT_FALSE(files.listFileCommit().inPlace);
}

// A signal that comes once the new list is in place is noted, the first of them named; it ends
// nothing, but a fault still ends the process.
TEST_P(ListFileCommitPoint, HoldsOverASignalThatComesAfterIt) {
  const std::string name = list();
  // Exit code 2 means the replacement itself failed, 1 that the signals were not held as expected.
  EXPECT_EXIT(
      {
        installFatalSignalHandlers();
        SignalInterrupt interrupt;
        interrupt.install();
        MachineFileSystem files(interrupt);
        replaceListFilesIn(files);
        if (replace(files, name) != 0) _exit(2);
        raise(SIGTERM);
        raise(SIGINT);
        raise(SIGHUP);
        const bool held = files.listFileCommit().lateSignal == "SIGTERM" && !interrupt.requested();
        _exit(held ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        installFatalSignalHandlers();
        MachineFileSystem files;
        replaceListFilesIn(files);
        if (replace(files, name) != 0) _exit(2);
        raise(SIGSEGV);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

TEST_P(ListFileCommitPoint, ASignalBeforeItEndsTheRunWithTheOldList) {
  const std::string name = list();
  EXPECT_EXIT(
      {
        installFatalSignalHandlers();
        MachineFileSystem files;
        replaceListFilesIn(files);
        int error = 0;
        auto file = files.createTextFile(name, error);
        if (!file || file->write(kNew.data(), kNew.size()) != 0) _exit(2);
        raise(SIGTERM);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // Read in the parent, since the child was killed with its file still open and never reached a
  // close.
  EXPECT_EQ(scratch_.readFile("FILES.TXT"), kOld);
}

INSTANTIATE_TEST_SUITE_P(Replacements, ListFileCommitPoint,
                         ::testing::Values(Replacement::kRename, Replacement::kCopy),
                         [](const auto& tested) {
                           // The returned word becomes the suffix of each test's name, so it must
                           // be unique and alphanumeric.
                           return tested.param == Replacement::kRename ? "rename" : "copy";
                         });

}  // namespace
}  // namespace veldir
