#include "replacement/list_file_replacement.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>

#include "base/run_end.h"
#include "platform/file_result.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "support/process_state.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

// The list file as the machine's files open it through the replacement: a regular file
// replaced at the close, a device and a pipe written as streams.
class ListFileReplacementPosixTest : public ::testing::Test {
 protected:
  ListFileReplacementPosixTest() { replaceListFilesIn(files); }

  ScratchDirectory scratch;
  MachineFileSystem files;
};

TEST(MachineFilesWithoutReplacement, OpenNoListFile) {
  MachineFileSystem files;
  int error = 0;
  EXPECT_EQ(files.createTextFile("FILES.TXT", error), nullptr);
  EXPECT_EQ(error, ENOSYS);
}

TEST_F(ListFileReplacementPosixTest, CreatedFileReplacesTheOldOne) {
  scratch.writeFile("list.txt", "old content that is longer");
  int error = -1;
  std::unique_ptr<File> file = files.createTextFile(scratch.path("list.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->write("new", 3), 0);
  EXPECT_EQ(file->close(), 0);
  EXPECT_EQ(scratch.readFile("list.txt"), "new");
}

TEST_F(ListFileReplacementPosixTest, FailedReadGivesMinusTheErrorNumber) {
  int error = -1;
  std::unique_ptr<File> file = files.createTextFile(scratch.path("out.txt"), error);
  ASSERT_NE(file, nullptr);
  char buffer[4];
  EXPECT_EQ(file->read(buffer, sizeof buffer), -EBADF);  // opened for writing only
  EXPECT_EQ(file->readAt(0, buffer, sizeof buffer), -EBADF);
}

TEST_F(ListFileReplacementPosixTest, WriteToFullDiskIsShortWrite) {
  int error = -1;
  std::unique_ptr<File> full = files.createTextFile("/dev/full", error);
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(full->write("line\r\n", 6), kShortWrite);
}

TEST_F(ListFileReplacementPosixTest, InterruptEndsAWriteThatASignalCutShort) {
  // A pipe nobody reads: the write fills it and blocks until SIGINT cuts it short.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  SignalInterrupt interrupt;
  interrupt.install();
  interrupt.clear();
  MachineFileSystem interruptible(interrupt);
  replaceListFilesIn(interruptible);
  int error = 0;
  auto file = interruptible.createTextFile("/dev/fd/" + std::to_string(ends[1]), error);
  ASSERT_NE(file, nullptr);
  const pthread_t writer = pthread_self();
  const pid_t writerThread = gettid();
  // SIGINT once the write waits on the full pipe.
  std::thread signaller([writer, writerThread] {
    testing::waitUntil([&] { return testing::threadState(writerThread) == 'S'; }, 10);
    pthread_kill(writer, SIGINT);
  });
  const testing::BlockingGuard guard;
  const std::string bytes(1 << 20, 'x');  // far more than a pipe holds
  EXPECT_THROW(file->write(bytes.data(), bytes.size()), Interrupted);
  signaller.join();
  interrupt.clear();
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace veldir
