#include "history/history_writer.h"

namespace veldir {

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

}  // namespace

HistoryWriter::HistoryWriter(File& file) : file_(file) {
  buffer_.reserve(kBufferBytes + kLongestHistoryLine);
  buffer_.append(kHistoryHeader);
  buffer_ += '\n';
}

int HistoryWriter::append(const std::string& line) {
  if (failure_ != 0) return failure_;
  buffer_ += line;
  buffer_ += '\n';
  return buffer_.size() >= kBufferBytes ? flush() : 0;
}

int HistoryWriter::flush() {
  if (failure_ != 0) return failure_;
  if (!buffer_.empty()) failure_ = file_.write(buffer_.data(), buffer_.size());
  buffer_.clear();
  return failure_;
}

int HistoryWriter::write(const HistoryEntry& entry) {
  const int result = append(historyLineOf(entry));
  if (result == 0) entries_ += 1;
  return result;
}

int HistoryWriter::finish() {
  const int result = append(std::string(kHistoryEndWord) + " " + std::to_string(entries_));
  return result != 0 ? result : flush();
}

}  // namespace veldir
