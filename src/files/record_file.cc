#include "files/record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/file_result.h"

namespace veldir {

namespace {

/// The smallest read the buffer is filled with; it holds a whole number of records at least this
/// large.
constexpr std::size_t kMinimumBufferBytes = 64 * 1024;

std::size_t bufferBytes(std::size_t recordSize) {
  const std::size_t records = (kMinimumBufferBytes + recordSize - 1) / recordSize;
  return records * recordSize;
}

}  // namespace

RecordFile::RecordFile(std::unique_ptr<File> file, std::size_t recordSize, FirstRead firstRead)
    : file_(std::move(file)),
      recordSize_(recordSize == 0 ? 1 : recordSize),
      bufferBytes_(bufferBytes(recordSize_)),
      fillsBuffer_(firstRead == FirstRead::kFill),
      sizeAtOpen_(file_ ? file_->sizeAtOpen() : -1),
      lastSize_(sizeAtOpen_) {}

RecordFile::~RecordFile() = default;

std::unique_ptr<RecordFile> RecordFile::over(std::unique_ptr<File> file, std::size_t recordSize,
                                             FirstRead firstRead) {
  if (!file) return nullptr;
  return std::make_unique<RecordFile>(std::move(file), recordSize, firstRead);
}

int RecordFile::recordCount(std::int64_t& count) {
  if (!file_) return EBADF;
  const std::int64_t size = file_->size();
  if (size < 0) return static_cast<int>(-size);
  lastSize_ = size;
  count = size / static_cast<std::int64_t>(recordSize_);
  return kFileOk;
}

int RecordFile::knownRecordCount(std::int64_t& count) {
  if (!file_) return EBADF;
  if (sizeAtOpen_ < 0) return recordCount(count);
  count = sizeAtOpen_ / static_cast<std::int64_t>(recordSize_);
  return kFileOk;
}

std::size_t RecordFile::fillBytes(std::int64_t n) const {
  if (!fillsBuffer_) return recordSize_;
  const auto offset = static_cast<std::uint64_t>(n) * recordSize_;
  const auto known = static_cast<std::uint64_t>(lastSize_);
  // Past the size last measured (or none measured yet) the file may have grown: read a full
  // buffer, whatever it holds.
  if (lastSize_ < 0 || known < offset + recordSize_) return bufferBytes_;
  return static_cast<std::size_t>(std::min<std::uint64_t>(bufferBytes_, known - offset));
}

int RecordFile::readRecord(std::int64_t n, std::uint8_t* out) {
  const std::uint8_t* record = nullptr;
  const int result = viewRecord(n, record);
  if (result == kFileOk) std::memcpy(out, record, recordSize_);
  return result;
}

int RecordFile::fillAndView(std::int64_t n, const std::uint8_t*& record) {
  // A file never opened or closed holds nothing in its buffer, so it comes here.
  if (!file_) return EBADF;
  const auto size = static_cast<std::int64_t>(recordSize_);
  if (n < 0 || n > std::numeric_limits<std::int64_t>::max() / size) return kShortRead;
  // Fill the buffer from record n on: the files are read front to back.
  bufferRecords_ = 0;
  const std::size_t bytes = fillBytes(n);
  if (bytes > allocated_) {
    // A fill takes the whole buffer at once, whatever this read needs of it: buffers of one
    // size, made and freed file after file, take the same place in the heap each time.
    allocated_ = fillsBuffer_ ? bufferBytes_ : bytes;
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(allocated_);
  }
  const std::int64_t got =
      file_->readAt(static_cast<std::uint64_t>(n * size), buffer_.get(), bytes);
  if (got < 0) return static_cast<int>(-got);
  fillsBuffer_ = true;
  bufferFirst_ = n;
  bufferRecords_ = got / size;
  if (bufferRecords_ == 0) return kShortRead;
  record = buffer_.get() + static_cast<std::size_t>(n - bufferFirst_) * recordSize_;
  return kFileOk;
}

int RecordFile::close() {
  if (!file_) return kFileOk;
  const int result = file_->close();
  file_.reset();
  bufferRecords_ = 0;
  return result;
}

}  // namespace veldir
