#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_format.h"
#include "platform/file_system.h"

namespace veldir {

/// Where a line of a history begins: its byte offset and its line number (the first line is 1).
struct HistoryPosition {
  std::uint64_t offset = 0;
  std::uint64_t line = 1;
};

/// What is wrong with a history, and on which line (0 when the file as a whole is at fault).
struct HistoryDamage {
  std::uint64_t line = 0;
  std::string what;
};

/// Reads a history's entries in order from an open file, from its start or from the position of
/// one of its lines, through a buffer (no system call per line) and with positioned reads,
/// so that several readers can take turns on one open file. Tells a damaged file by the line at
/// fault: a first line of another format or version, a line cut short by the end of the file, a
/// line too long, too few or too many fields, a byte that is not text, a bad escape or date, no
/// end line or one that miscounts, anything after it.
class HistoryReader {
 public:
  enum class Step {
    kEntry,    ///< entry holds the next entry
    kEnd,      ///< the end line was read: the history is whole
    kDamaged,  ///< damage() tells what is wrong
    kFailed,   ///< a read failed: failure() holds its code
  };

  /// From the start: the first line is checked, and the end line's count.
  explicit HistoryReader(File& file);
  /// From the entry line at position, which a reader from the start found.
  HistoryReader(File& file, HistoryPosition position);

  Step next(HistoryEntry& entry);
  /// As next, but the entry is left as its line's fields, the names escaped, pointing into the
  /// reader's buffer (good until the next call): for a reader that needs only some of them.
  Step nextFields(HistoryLineFields& fields);
  /// The position of the line that next read last.
  HistoryPosition position() const { return lineStart_; }
  /// The position of the line after it.
  HistoryPosition nextPosition() const { return next_; }
  const HistoryDamage& damage() const { return damage_; }
  int failure() const { return failure_; }

 private:
  /// Reads the next line, without its line end, into line_ (a view of the buffer, which always
  /// holds a whole line of at most kLongestHistoryLine bytes); false at the end of the file with
  /// nothing read. Sets endsCut_ for a last line with no line end, tooLong_ for one past
  /// kLongestHistoryLine. A read that fails sets failure_ and returns false.
  bool readLine();
  /// Reads more of the file after the buffer's bytes, the unread ones moved to its front first:
  /// the count read, 0 at the end, or minus the failure code.
  std::int64_t refill();
  Step damaged(std::string what);

  File& file_;
  bool fromStart_;
  bool headerRead_;
  bool ended_ = false;
  std::uint64_t entries_ = 0;  // entry lines read, from the start
  std::vector<char> buffer_;
  std::uint64_t bufferOffset_ = 0;  // the file offset of buffer_[0]
  std::size_t used_ = 0;            // the bytes of buffer_ taken by lines read
  std::size_t filled_ = 0;          // the bytes of buffer_ read from the file
  bool readOnce_ = false;           // whether buffer_ was filled once already
  HistoryPosition next_;            // where the next line begins
  HistoryPosition lineStart_;
  std::string_view line_;
  HistoryLineScanner scanner_;
  bool endsCut_ = false;
  bool tooLong_ = false;
  HistoryDamage damage_;
  int failure_ = 0;
};

/// "NAME, line N: what" (or "NAME: what" for line 0), the message of the fatal report for a
/// damaged history shown as name.
std::string historyDamageMessage(const std::string& name, const HistoryDamage& damage);

}  // namespace veldir
