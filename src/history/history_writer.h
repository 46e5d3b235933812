#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "history/history_format.h"
#include "platform/file_system.h"

namespace veldir {

/// Writes a history through a buffer: the first line, the entry lines as they are given
/// (historyLineOf), and at finish the end line with their count. Results are 0 or the failure code
/// of a write; after a failure nothing more is written and every call returns its code. Closing the
/// file is the caller's (it decides how the new history takes the old one's place).
class HistoryWriter {
 public:
  explicit HistoryWriter(File& file);
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  int write(const HistoryEntry& entry);
  /// write, the entry given by its parts (nothing copied).
  int write(std::string_view baseKey, std::string_view fileName, HistoryDate firstListed,
            HistoryDate lastListed);
  /// Writes the end line and whatever is buffered.
  int finish();
  std::uint64_t entries() const { return entries_; }

 private:
  int append(const std::string& line);
  int flush();
  /// Appends the date's text, formed once while it comes again and again (tonight's date).
  void appendDate(HistoryDate date);

  /// A date and its text, once formed.
  struct DateText {
    HistoryDate date;
    bool formed = false;
    char text[10];
  };

  File& file_;
  std::string buffer_;
  std::uint64_t entries_ = 0;
  int failure_ = 0;
  /// The texts of the dates written, by day modulo 512: a year and more of first dates.
  std::array<DateText, 512> dates_;
  std::string baseKey_;             // the base key of the line written last
  std::string baseKeyField_;        // that key as its field and the tab after it
};

}  // namespace veldir
