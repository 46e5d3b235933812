#include "listing/kept_directory_files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/run_end.h"
#include "board_builder.h"
#include "listing/call_sites.h"
#include "listing/scan.h"
#include "platform/interrupt.h"
#include "replacement/list_file_probe.h"
#include "replacement/list_file_replacement.h"
#include "screen/screen_output.h"
#include "support/scratch_directory.h"
#include "support/topics_board.h"

// What becomes of the close a file makes as it is kept (File::whileKept): the Windows files
// close their handle there and keep their identity alone.

namespace veldir {
namespace {

constexpr int kCloseFailure = 9999;

/// A machine file that closes as it is kept, the close then failing with kCloseFailure where it
/// is told to.
class FailingWhenKept : public File {
 public:
  FailingWhenKept(std::unique_ptr<File> inner, bool fails)
      : inner_(std::move(inner)), fails_(fails) {}
  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    return inner_->readAt(offset, buffer, size);
  }
  std::int64_t read(void* buffer, std::size_t size) override { return inner_->read(buffer, size); }
  int write(const void* data, std::size_t size) override { return inner_->write(data, size); }
  std::int64_t size() override { return inner_->size(); }
  std::int64_t sizeAtOpen() const override { return inner_->sizeAtOpen(); }
  int close() override { return inner_->close(); }
  int whileKept() override {
    const int code = inner_->close();
    return fails_ ? kCloseFailure : code;
  }

 private:
  std::unique_ptr<File> inner_;
  bool fails_;
};

/// The machine's files, keeping record files from one pass to the next, the nth directory file
/// opened failing its close as it is kept.
class KeepingFiles : public MachineFileSystem {
 public:
  KeepingFiles(const std::string& folder, int failingNth)
      : MachineFileSystem(folder), failingNth_(failingNth) {}
  std::size_t recordFilesToKeep() override { return 100; }
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    std::unique_ptr<File> file = MachineFileSystem::openRecordFile(path, error);
    if (!file || !path.ends_with(".dir")) return file;
    return std::make_unique<FailingWhenKept>(std::move(file), ++opened_ == failingNth_);
  }

 private:
  int failingNth_;
  int opened_ = 0;
};

/// A close that fails as the counting pass keeps a file ends the run at the counting pass's
/// close, with that close's code, as a failed close of a file not kept does; with none failing,
/// the board lists whole.
TEST(KeptDirectoryFilesTest, AFailedCloseAsAFileIsKeptEndsTheRunAtTheCountingClose) {
  const BoardSpec board = testing::topicsBoard(3);
  for (int failingNth : {0, 1, 3}) {
    SCOPED_TRACE(failingNth);
    ScratchDirectory folder;
    writeBoard(board, folder.path());
    ManualInterrupt interrupt;
    NoOutput screen;
    Console console(screen, interrupt);
    FixedClock clock;
    FixedSteadyClock steadyClock;
    KeepingFiles files(folder.path(), failingNth);
    replaceListFilesIn(files);
    MachineListFileProbe probe(files);
    veldir::Run run(Platform{console, clock, steadyClock, files, probe});
    run.status.dataPath.assign(board.dataPath);
    run.uploadsName = board.dataPath + "uploads.dat";
    run.verboseName = board.dataPath + "verbose.dat";
    int error = 0;
    TextWriter list(files.createTextFile("FILES.TXT", error));
    PassedOverBases passedOver;
    try {
      scanFileBases(run, list, passedOver);
      EXPECT_EQ(failingNth, 0) << "the failed close was not seen";
      EXPECT_EQ(testing::linesStartingWith(folder.readFile("FILES.TXT"), "Topic "), 3);
    } catch (const RuntimeFailure& failure) {
      EXPECT_NE(failingNth, 0);
      EXPECT_EQ(failure.code(), kCloseFailure);
      EXPECT_EQ(failure.site(), sites::kCountingClose);
    }
  }
}

}  // namespace
}  // namespace veldir
