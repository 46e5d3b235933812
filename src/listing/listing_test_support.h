#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "console/file_system.h"

namespace veldir::testing {

/// An open file held in memory, for the listing's unit tests: the test keeps a handle on the
/// bytes while a RecordFile or TextWriter owns the file. A write can be told to fail.
class MemoryFile : public File {
 public:
  explicit MemoryFile(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    if (offset >= bytes_->size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes_->size() - offset);
    std::memcpy(buffer, bytes_->data() + offset, n);
    return static_cast<std::int64_t>(n);
  }
  std::int64_t read(void*, std::size_t) override { return 0; }
  int write(const void* data, std::size_t size) override {
    if (failWrites_ != 0) return failWrites_;
    bytes_->append(static_cast<const char*>(data), size);
    return 0;
  }
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_->size()); }
  int close() override { return 0; }

  void failWrites(int code) { failWrites_ = code; }

 private:
  std::shared_ptr<std::string> bytes_;
  int failWrites_ = 0;
};

}  // namespace veldir::testing
