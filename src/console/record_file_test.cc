/*
 * Checks access to fixed-size records against real files: counting, reading by number, buffering,
 * error codes and name lookup. The fixture's open helper goes through a FailingFileSystem laid
 * over a PosixFileSystem, so a test can count calls or make one fail while the bytes still come
 * from the scratch directory. Expected contents are cut by byte position from the generator that
 * also fills the files.
 */
#include "console/record_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "console/file_result.h"
#include "support/failing_file_system.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// count records of size bytes, record k filled with the byte k mod 251 and starting with k
/// written as text, so that every record differs from its neighbours.
std::string records(int count, std::size_t size) {
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    std::string record(size, static_cast<char>(k % 251));
    const std::string number = std::to_string(k);
    // Replacing no more than size characters keeps the record's length exact: record 11 of size 10
    // is "11" and eight bytes of value 11.
    record.replace(0, std::min(number.size(), size), number.substr(0, size));
    bytes += record;
  }
  return bytes;
}

class RecordFileTest : public ::testing::Test {
 protected:
  /// Opens name in the scratch directory as a file of recordSize-byte records.
  std::unique_ptr<RecordFile> open(const std::string& name, std::size_t recordSize) {
    // Starts at -1, so the check for 0 below proves that a successful open sets it.
    int error = -1;
    auto file = RecordFile::openBoardFile(counted, scratch.path(name), recordSize, error);
    EXPECT_NE(file, nullptr) << name;
    EXPECT_EQ(error, 0);
    return file;
  }
  std::string read(RecordFile& file, std::int64_t n, int expectedResult = 0) {
    std::vector<std::uint8_t> out(file.recordSize());
    EXPECT_EQ(file.readRecord(n, out.data()), expectedResult) << "record " << n;
    return std::string(out.begin(), out.end());
  }

  ScratchDirectory scratch;
  PosixFileSystem posix;
  // Declared after posix, which it wraps and which must be constructed first.
  FailingFileSystem counted{posix};
};

TEST_F(RecordFileTest, CountsWholeRecordsOnly) {
  struct Case {
    std::size_t bytes;
    std::int64_t count;
  };
  // A partial record at the end is not counted: 35 bytes in records of 10 give 3, and 9 bytes give
  // 0.
  for (const Case c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{35, 3}, Case{40, 4}}) {
    scratch.writeFile("f.dat", std::string(c.bytes, 'x'));
    auto file = open("f.dat", 10);
    std::int64_t count = -1;
    EXPECT_EQ(file->recordCount(count), 0);
    EXPECT_EQ(count, c.count) << c.bytes << " bytes";
  }
}

TEST_F(RecordFileTest, ReadsRecordsByNumberAndShortOnesAre100) {
  // The file has 35 bytes, so record 3 starts at 30 with only 5 left, and record 4 would start at
  // 40, past the end.
  scratch.writeFile("f.dat", records(3, 10) + "12345");
  auto file = open("f.dat", 10);
  const std::string all = records(3, 10);
  EXPECT_EQ(read(*file, 2), all.substr(20, 10));
  EXPECT_EQ(read(*file, 0), all.substr(0, 10));
  EXPECT_EQ(read(*file, 1), all.substr(10, 10));
  read(*file, 3, kShortRead);  // the partial trailing record
  read(*file, 4, kShortRead);
  read(*file, -1, kShortRead);
  // Failed reads must not spoil later ones: a valid record still comes back whole.
  EXPECT_EQ(read(*file, 1), all.substr(10, 10));
}

TEST_F(RecordFileTest, FileShorterThanOneRecordIs100) {
  scratch.writeFile("status.dat", std::string(5665, 's'));
  auto file = open("status.dat", 5666);
  read(*file, 0, kShortRead);
}

TEST_F(RecordFileTest, ReadsThroughALargeBuffer) {
  const std::string all = records(1000, 146);
  scratch.writeFile("big.dir", all);
  auto file = open("big.dir", 146);
  // Reading in order lets one buffer serve hundreds of records; a read for each record would count
  // 1000 calls, not 3.
  for (int k = 0; k < 1000; ++k) {
    ASSERT_EQ(read(*file, k), all.substr(static_cast<std::size_t>(k) * 146, 146)) << k;
  }
  // 146000 bytes in buffers of at least 64 KiB.
  EXPECT_EQ(counted.count(FileOperation::kReadAt), 3);
}

TEST_F(RecordFileTest, CountFollowsTheSizeWhenTheFileChanges) {
  scratch.writeFile("f.dat", records(10, 10));
  auto file = open("f.dat", 10);
  std::int64_t count = 0;
  ASSERT_EQ(file->recordCount(count), 0);
  EXPECT_EQ(count, 10);
  // Fills the buffer before the file shrinks, so that a count taken from old contents would show.
  read(*file, 0);
  ASSERT_EQ(truncate(scratch.path("f.dat").c_str(), 45), 0);
  ASSERT_EQ(file->recordCount(count), 0);
  EXPECT_EQ(count, 4);
  scratch.writeFile("f.dat", records(12, 10));  // grown again, past what the buffer holds
  ASSERT_EQ(file->recordCount(count), 0);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(read(*file, 11), records(12, 10).substr(110, 10));
}

TEST_F(RecordFileTest, FailedReadSizeAndCloseGiveTheirCodes) {
  scratch.writeFile("f.dat", records(2, 10));
  auto file = open("f.dat", 10);
  counted.failAt(FileOperation::kReadAt, 1, EIO);
  read(*file, 0, EIO);
  EXPECT_EQ(read(*file, 0), records(1, 10));  // the failure is not kept in the buffer
  counted.failAt(FileOperation::kSize, 1, EOVERFLOW);
  std::int64_t count = 0;
  EXPECT_EQ(file->recordCount(count), EOVERFLOW);
  counted.failAt(FileOperation::kClose, 1, EBADF);
  EXPECT_EQ(file->close(), EBADF);
  // A close that failed still counts as done, so the second one reports success.
  EXPECT_EQ(file->close(), 0);
}

TEST_F(RecordFileTest, BoardNamesAreResolvedAndMissingOnesFail) {
  scratch.makeDirectory("Data");
  scratch.writeFile("Data/UPLOADS.DAT", records(1, 10));
  auto file = open("data\\uploads.dat", 10);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(read(*file, 0), records(1, 10));

  int error = 0;
  EXPECT_EQ(RecordFile::openBoardFile(posix, scratch.path("Data/verbose.dat"), 10, error), nullptr);
  EXPECT_EQ(error, ENOENT);
  error = 0;
  // The explicit length 6 keeps the NUL inside the name; without it the string would stop at
  // "Data", a folder that exists.
  EXPECT_EQ(RecordFile::openBoardFile(posix, scratch.path(std::string("Data\0x", 6)), 10, error),
            nullptr);
  EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace veldir
