#include "files/record_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_result.h"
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
    record.replace(0, std::min(number.size(), size), number.substr(0, size));
    bytes += record;
  }
  return bytes;
}

class RecordFileTest : public ::testing::Test {
 protected:
  /// Opens name in the scratch directory as a file of recordSize-byte records.
  std::unique_ptr<RecordFile> open(const std::string& name, std::size_t recordSize) {
    int error = -1;
    auto file = RecordFile::over(counted.openRecordFile(scratch.path(name), error), recordSize);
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
  MachineFileSystem posix;
  FailingFileSystem counted{posix};
};

TEST_F(RecordFileTest, CountsWholeRecordsOnly) {
  struct Case {
    std::size_t bytes;
    std::int64_t count;
  };
  for (const Case c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{35, 3}, Case{40, 4}}) {
    scratch.writeFile("f.dat", std::string(c.bytes, 'x'));
    auto file = open("f.dat", 10);
    std::int64_t count = -1;
    EXPECT_EQ(file->recordCount(count), 0);
    EXPECT_EQ(count, c.count) << c.bytes << " bytes";
  }
}

TEST_F(RecordFileTest, ReadsRecordsByNumberAndShortOnesAre100) {
  scratch.writeFile("f.dat", records(3, 10) + "12345");
  auto file = open("f.dat", 10);
  const std::string all = records(3, 10);
  EXPECT_EQ(read(*file, 2), all.substr(20, 10));
  EXPECT_EQ(read(*file, 0), all.substr(0, 10));
  EXPECT_EQ(read(*file, 1), all.substr(10, 10));
  read(*file, 3, kShortRead);  // the partial trailing record
  read(*file, 4, kShortRead);
  read(*file, -1, kShortRead);
  EXPECT_EQ(read(*file, 1), all.substr(10, 10));
  const std::uint8_t* record = nullptr;
  ASSERT_EQ(file->viewRecord(2, record), 0);
  EXPECT_EQ(std::string(record, record + 10), all.substr(20, 10));
  EXPECT_EQ(file->viewRecord(3, record), kShortRead);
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
  for (int k = 0; k < 1000; ++k) {
    ASSERT_EQ(read(*file, k), all.substr(static_cast<std::size_t>(k) * 146, 146)) << k;
  }
  // Record 0 alone, then 146000 bytes in buffers of at least 64 KiB.
  EXPECT_EQ(counted.count(FileOperation::kReadAt), 4);
}

/// A file in memory that notes the size of every read asked of it.
class SizeNotingFile : public File {
 public:
  SizeNotingFile(std::string bytes, std::vector<std::size_t>& sizes)
      : bytes_(std::move(bytes)), sizes_(sizes) {}
  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    sizes_.push_back(size);
    if (offset >= bytes_.size()) return 0;
    // offset is below the size, so what is left fits a size_t on a 32-bit system too.
    const std::size_t n = std::min(size, bytes_.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes_.data() + offset, n, static_cast<char*>(buffer));
    return static_cast<std::int64_t>(n);
  }
  std::int64_t read(void*, std::size_t) override { return -EBADF; }
  int write(const void*, std::size_t) override { return EBADF; }
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  int close() override { return 0; }
  std::string bytes_;

 private:
  std::vector<std::size_t>& sizes_;
};

/// The sizes of the reads a file of 20 records of 146 bytes is asked for when record 0 is read,
/// then, when readOn is set, records 1 to the last in order: after the record count is asked
/// (when measure is set), and after the file grew to grownTo records (when that is not 0).
std::vector<std::size_t> fillSizes(bool readOn, bool measure, int grownTo) {
  std::vector<std::size_t> sizes;
  auto owned = std::make_unique<SizeNotingFile>(records(20, 146), sizes);
  SizeNotingFile& file = *owned;
  RecordFile records20(std::move(owned), 146);
  std::vector<std::uint8_t> out(146);
  EXPECT_EQ(records20.readRecord(0, out.data()), 0);
  if (!readOn) return sizes;
  std::int64_t count = 0;
  if (measure) {
    EXPECT_EQ(records20.recordCount(count), 0);
  }
  if (grownTo != 0) file.bytes_ = records(grownTo, 146);
  const int last = grownTo != 0 ? grownTo : 20;
  for (int k = 1; k < last; ++k) {
    EXPECT_EQ(records20.readRecord(k, out.data()), 0) << "record " << k;
    EXPECT_EQ(std::string(out.begin(), out.end()),
              records(k + 1, 146).substr(static_cast<std::size_t>(k) * 146))
        << "record " << k;
  }
  return sizes;
}

TEST(RecordFileFill, FirstReadTakesOneRecordAndNoReadGoesPastTheMeasuredEnd) {
  constexpr std::size_t kFull = 65554;  // the buffer for records of 146 bytes: 449 of them
  struct Case {
    const char* name;
    bool readOn;
    bool measure;
    int grownTo;
    std::vector<std::size_t> expected;
  };
  const Case cases[] = {
      {"the header alone", false, false, 0, {146}},
      {"measured", true, true, 0, {146, 19 * 146}},
      {"not measured", true, false, 0, {146, kFull}},
      {"grown past the measured end", true, true, 30, {146, 19 * 146, kFull}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fillSizes(c.readOn, c.measure, c.grownTo), c.expected) << c.name;
  }
}

TEST_F(RecordFileTest, CountFollowsTheSizeWhenTheFileChanges) {
  scratch.writeFile("f.dat", records(10, 10));
  auto file = open("f.dat", 10);
  std::int64_t count = 0;
  ASSERT_EQ(file->recordCount(count), 0);
  EXPECT_EQ(count, 10);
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
  EXPECT_EQ(file->close(), 0);
}

TEST(RecordFile, OverAFailedOpenIsNone) {
  EXPECT_EQ(RecordFile::over(nullptr, 10), nullptr);
}

}  // namespace
}  // namespace veldir
