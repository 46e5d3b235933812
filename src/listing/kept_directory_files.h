#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace veldir {

/// The directory files the counting pass keeps open for the writing pass, by base number: the
/// open file alone (its descriptor and identity; on Windows its identity alone,
/// File::whileKept), never a read buffer, so that memory stays flat. At most `room` are kept;
/// the writing pass takes them in the order they were kept, and a base without one opens its
/// file as it would without keeping.
class KeptDirectoryFiles {
 public:
  explicit KeptDirectoryFiles(std::size_t room) : room_(room) {}

  /// True while another file may be kept.
  bool hasRoom() const { return files_.size() < room_; }
  /// Keeps base number's open file (hasRoom true). Returns File::whileKept's code: 0, or the
  /// failure of a close that a file kept by its identity alone makes.
  int keep(std::int64_t number, std::unique_ptr<File> file) {
    const int code = file ? file->whileKept() : 0;
    files_.emplace_back(number, std::move(file));
    return code;
  }
  /// Closes the files kept for bases before number that were not taken (no longer visible);
  /// the first failure code of those closes, or 0.
  int closeBefore(std::int64_t number) {
    int failure = 0;
    while (next_ < files_.size() && files_[next_].first < number) {
      const int code = closeNext();
      if (failure == 0) failure = code;
    }
    return failure;
  }
  /// The file kept for base number, taken out; null where none was (closeBefore number first).
  std::unique_ptr<File> take(std::int64_t number) {
    if (next_ == files_.size() || files_[next_].first != number) return nullptr;
    return std::move(files_[next_++].second);
  }
  /// True while a file is kept and not yet taken.
  bool any() const { return next_ < files_.size(); }
  /// Closes every file still kept and keeps no more: the run is short of descriptors. Returns
  /// the first failure code of those closes, or 0.
  int letGo() {
    int failure = 0;
    while (next_ < files_.size()) {
      const int code = closeNext();
      if (failure == 0) failure = code;
    }
    room_ = 0;
    return failure;
  }

 private:
  int closeNext() {
    std::unique_ptr<File> file = std::move(files_[next_++].second);
    return file ? file->close() : 0;
  }

  std::size_t room_;
  std::size_t next_ = 0;  // the first not yet taken nor closed
  std::vector<std::pair<std::int64_t, std::unique_ptr<File>>> files_;
};

}  // namespace veldir
