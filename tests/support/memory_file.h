#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace veldir {

/// What a MemoryFile holds and what was done to it; shared, so a test can look at it after the
/// file's owner has closed and destroyed the file.
struct MemoryFileState {
  std::string bytes;
  std::size_t chunk = SIZE_MAX;  // at most this many bytes per read, as a pipe delivers them
  int readError = 0;             // when set, every read fails with it
  int writeError = 0;            // when set, every write fails with it
  int sizeError = 0;             // when set, every size query fails with it
  int reads = 0;
  int writes = 0;
  std::vector<std::size_t> writeSizes;  // the bytes of each write that went through
  std::size_t writeChunk = 0;           // the writes it asks a writer for (File::writeChunkBytes)
  bool closed = false;
};

/// A File in memory: reads take the bytes from the front, writes append to them.
class MemoryFile : public File {
 public:
  /// sizeAtOpen: the size an open measured, as a record file's open on the machine measures it
  /// (-1: none).
  explicit MemoryFile(std::shared_ptr<MemoryFileState> state, std::int64_t sizeAtOpen = -1)
      : state_(std::move(state)), sizeAtOpen_(sizeAtOpen) {}

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    ++state_->reads;
    if (state_->readError != 0) return -state_->readError;
    if (offset >= state_->bytes.size()) return 0;
    // offset is below the size, so what is left fits a size_t on a 32-bit system too.
    const std::size_t n = std::min(size, state_->bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, state_->bytes.data() + offset, n);
    return static_cast<std::int64_t>(n);
  }
  std::int64_t read(void* buffer, std::size_t size) override {
    const std::int64_t n = readAt(position_, buffer, std::min(size, state_->chunk));
    if (n > 0) position_ += static_cast<std::size_t>(n);
    return n;
  }
  int write(const void* data, std::size_t size) override {
    ++state_->writes;
    if (state_->writeError != 0) return state_->writeError;
    state_->bytes.append(static_cast<const char*>(data), size);
    state_->writeSizes.push_back(size);
    return 0;
  }
  std::int64_t size() override {
    if (state_->sizeError != 0) return -state_->sizeError;
    return static_cast<std::int64_t>(state_->bytes.size());
  }
  std::int64_t sizeAtOpen() const override { return sizeAtOpen_; }
  std::size_t writeChunkBytes() const override { return state_->writeChunk; }
  int close() override {
    state_->closed = true;
    return 0;
  }

 private:
  std::shared_ptr<MemoryFileState> state_;
  std::int64_t sizeAtOpen_;
  std::size_t position_ = 0;
};

}  // namespace veldir
