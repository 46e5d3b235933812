#pragma once

#include <cstdint>
#include <string>

#include "history/history_format.h"
#include "platform/file_system.h"

namespace veldir {

/// Writes a history through a buffer: the first line, the entry lines as they are given, and at
/// finish the end line with their count. Results are 0 or the failure code of a write; after a
/// failure nothing more is written and every call returns its code. Closing the file is the
/// caller's (it decides how the new history takes the old one's place).
class HistoryWriter {
 public:
  explicit HistoryWriter(File& file);
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  int write(const HistoryEntry& entry);
  /// Writes the end line and whatever is buffered.
  int finish();
  std::uint64_t entries() const { return entries_; }

 private:
  int append(const std::string& line);
  int flush();

  File& file_;
  std::string buffer_;
  std::uint64_t entries_ = 0;
  int failure_ = 0;
};

}  // namespace veldir
