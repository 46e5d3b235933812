/*
 * Checks that the failing file system counts the operations passing through it and makes just the
 * chosen one fail. The fixture puts it over the machine's own file system and a ten-byte file in a
 * scratch folder. Most of the checks run a fixed sequence of operations twice and compare the two
 * lists of results, so a failure in one pass also shows that the other is untouched. Opens for
 * writing and folder listings have tests of their own.
 */
#include "support/failing_file_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>

#include "platform/posix_file.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// A list file opened plainly where it stands: what the failing files pass an open through to.
std::unique_ptr<File> openPlainly(const std::string& path, int& error, const Interrupt& interrupt) {
  const int fd = openDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, error, interrupt);
  if (fd < 0) return nullptr;
  // Success is reported as 0, whatever an earlier failed open left in error.
  error = 0;
  return adoptDescriptor(fd, interrupt);
}

class FailingFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.writeFile("data", "0123456789");
    posix.openListFilesWith(&openPlainly);
  }

  /// Opens the data file and makes one of each operation; the results in order. A record file is
  /// open for reading only, so the write that reaches it fails with EBADF.
  std::vector<std::int64_t> useOnce(FailingFileSystem& files) {
    int error = 0;
    std::unique_ptr<File> file = files.openRecordFile(scratch.path("data"), error);
    // A failed open gives a list of one negative code, so it can't be mistaken for a full pass of
    // five results.
    if (!file) return {-error};
    char buffer[4];
    std::vector<std::int64_t> results;
    // The signs differ by operation: reads and size give a count or a negative error, while write
    // and close give 0 or a positive one. An injected EIO thus shows as -EIO in the first group
    // and as EIO in the second.
    results.push_back(file->readAt(2, buffer, sizeof buffer));
    results.push_back(file->read(buffer, sizeof buffer));
    results.push_back(file->write("ab", 2));
    results.push_back(file->size());
    results.push_back(file->close());
    return results;
  }

  ScratchDirectory scratch;
  MachineFileSystem posix;
};

TEST_F(FailingFileSystemTest, PassesEverythingThroughAndCountsIt) {
  FailingFileSystem files(posix);
  EXPECT_EQ(useOnce(files), (std::vector<std::int64_t>{4, 4, EBADF, 10, 0}));
  EXPECT_EQ(useOnce(files), (std::vector<std::int64_t>{4, 4, EBADF, 10, 0}));
  for (const FileOperation kind :
       {FileOperation::kOpen, FileOperation::kReadAt, FileOperation::kRead, FileOperation::kWrite,
        FileOperation::kSize, FileOperation::kClose}) {
    EXPECT_EQ(files.count(kind), 2) << static_cast<int>(kind);
  }
  // Six kinds, once in each of two passes.
  EXPECT_EQ(files.count(FileOperation::kAny), 12);
  // The EBADF came from the real file, so it does not count as an injected failure.
  EXPECT_FALSE(files.failed());
  EXPECT_EQ(scratch.readFile("data"), "0123456789");
}

TEST_F(FailingFileSystemTest, FailsExactlyTheChosenOperation) {
  struct Case {
    FileOperation kind;
    std::int64_t nth;
    // The results of two passes over the same wrapper; the counts run on from the first into the
    // second.
    std::vector<std::int64_t> first, second;
  };
  const std::vector<std::int64_t> clean{4, 4, EBADF, 10, 0};
  const Case cases[] = {
      {FileOperation::kOpen, 2, clean, {-EACCES}},
      {FileOperation::kReadAt, 1, {-EIO, 4, EBADF, 10, 0}, clean},
      {FileOperation::kWrite, 2, clean, {4, 4, EIO, 10, 0}},
      {FileOperation::kSize, 1, {4, 4, EBADF, -EIO, 0}, clean},
      {FileOperation::kClose, 2, clean, {4, 4, EBADF, 10, EIO}},
      // Counted over all kinds: open, readAt, read, write, size, close, open, readAt, read.
      {FileOperation::kAny, 9, clean, {4, -EIO, EBADF, 10, 0}},
  };
  for (const Case& c : cases) {
    FailingFileSystem files(posix);
    files.failAt(c.kind, c.nth, c.kind == FileOperation::kOpen ? EACCES : EIO);
    EXPECT_EQ(useOnce(files), c.first) << static_cast<int>(c.kind);
    EXPECT_EQ(useOnce(files), c.second) << static_cast<int>(c.kind);
    EXPECT_TRUE(files.failed());
  }
}

TEST_F(FailingFileSystemTest, FailedOpenReachesNothing) {
  FailingFileSystem files(posix);
  files.failAt(FileOperation::kOpen, 1, EACCES);
  int error = 0;
  // The path is checked through the real file system afterwards: a failed open must not have
  // created the file.
  EXPECT_EQ(files.createTextFile(scratch.path("list.txt"), error), nullptr);
  EXPECT_EQ(error, EACCES);
  EXPECT_FALSE(posix.exists(scratch.path("list.txt")));
  EXPECT_NE(files.createTextFile(scratch.path("list.txt"), error), nullptr);
  EXPECT_EQ(error, 0);
}

TEST_F(FailingFileSystemTest, FailsTheChosenFolderListing) {
  FailingFileSystem files(posix);
  files.failAt(FileOperation::kList, 2, EMFILE);
  const std::vector<std::string> listed{"data"};
  // Starts at a value no listing should leave, so the 0 below must have been set by the call.
  int error = -1;
  EXPECT_EQ(files.listDirectory(scratch.path(), error), listed);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(files.listDirectory(scratch.path(), error), std::nullopt);
  EXPECT_EQ(error, EMFILE);
  EXPECT_TRUE(files.failed());
  EXPECT_EQ(files.failedPath(), scratch.path());
  // The failure strikes once; the third listing works again, and the failed one is still counted.
  EXPECT_EQ(files.listDirectory(scratch.path(), error), listed);
  EXPECT_EQ(files.count(FileOperation::kList), 3);
  EXPECT_EQ(files.count(FileOperation::kAny), 3);
}

}  // namespace
}  // namespace veldir
