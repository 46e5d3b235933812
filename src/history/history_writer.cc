/*
 * Collects history lines in a buffer and hands them to the file in large pieces, the rest at
 * finish. The first failure code is kept and returned from then on, so a result of 0 from write
 * may mean only that the line is buffered.
 */
#include "history/history_writer.h"

namespace veldir {

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

}  // namespace

HistoryWriter::HistoryWriter(File& file) : file_(file) {
  // A line is appended whole before the size is tested, so the buffer can pass the limit by one
  // line.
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

void HistoryWriter::appendDate(HistoryDate date) {
  // Dates 512 days apart share a slot, and the later one replaces the text.
  DateText& kept = dates_[static_cast<std::uint32_t>(date.days) % dates_.size()];
  if (!kept.formed || kept.date != date) {
    std::string text;
    appendIsoDate(text, date);
    text.copy(kept.text, sizeof kept.text);
    kept.date = date;
    kept.formed = true;
  }
  buffer_.append(kept.text, sizeof kept.text);
}

int HistoryWriter::write(const HistoryEntry& entry) {
  return write(entry.baseKey, entry.fileName, entry.firstListed, entry.lastListed);
}

int HistoryWriter::write(std::string_view baseKey, std::string_view fileName,
                         HistoryDate firstListed, HistoryDate lastListed) {
  if (failure_ != 0) return failure_;
  // The empty field marks that no key has been formed yet; baseKey_ alone could not tell that from
  // an empty key.
  if (baseKeyField_.empty() || !sameBytes(baseKey_, baseKey)) {
    baseKey_.assign(baseKey);
    baseKeyField_.clear();
    appendHistoryField(baseKeyField_, baseKey);
    baseKeyField_ += '\t';
  }
  buffer_ += baseKeyField_;
  appendHistoryField(buffer_, fileName);
  buffer_ += '\t';
  appendDate(firstListed);
  buffer_ += '\t';
  appendDate(lastListed);
  buffer_ += '\n';
  entries_ += 1;
  return buffer_.size() >= kBufferBytes ? flush() : 0;
}

int HistoryWriter::finish() {
  const int result = append(std::string(kHistoryEndWord) + " " + std::to_string(entries_));
  return result != 0 ? result : flush();
}

}  // namespace veldir
