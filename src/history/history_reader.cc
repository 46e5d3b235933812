#include "history/history_reader.h"

#include <cstring>
#include <utility>

namespace veldir {

namespace {

/// The buffer of a reader from the start: large reads through the whole file.
constexpr std::size_t kBufferBytes = 64 * 1024;
/// The first buffer of a reader from a line's position, which most often reads one base's few
/// lines: it doubles at each read, up to kBufferBytes, so a small base costs a small read.
constexpr std::size_t kFirstPositionedBytes = 2 * kLongestHistoryLine;

bool allDigits(std::string_view text) {
  if (text.empty() || text.size() > 19) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

HistoryReader::HistoryReader(File& file) : file_(file), fromStart_(true), headerRead_(false) {
  buffer_.resize(kBufferBytes);
}

HistoryReader::HistoryReader(File& file, HistoryPosition position)
    : file_(file),
      fromStart_(false),
      headerRead_(true),
      bufferOffset_(position.offset),
      next_(position) {
  buffer_.resize(kFirstPositionedBytes);
}

std::int64_t HistoryReader::refill() {
  const std::size_t unread = filled_ - used_;
  if (used_ != 0) {
    std::memmove(buffer_.data(), buffer_.data() + used_, unread);
    bufferOffset_ += used_;
    used_ = 0;
    filled_ = unread;
  }
  // A positioned reader's buffer doubles at each read after its first.
  if (readOnce_ && buffer_.size() < kBufferBytes) buffer_.resize(buffer_.size() * 2);
  readOnce_ = true;
  const std::int64_t got =
      file_.readAt(bufferOffset_ + filled_, buffer_.data() + filled_, buffer_.size() - filled_);
  if (got > 0) filled_ += static_cast<std::size_t>(got);
  return got;
}

bool HistoryReader::readLine() {
  endsCut_ = false;
  tooLong_ = false;
  lineStart_ = next_;
  std::size_t searched = used_;  // the bytes from used_ to searched hold no line feed
  std::uint64_t dropped = 0;     // the bytes of a line too long that the buffer no longer holds
  while (true) {
    const char* start = buffer_.data() + used_;
    const auto* end =
        static_cast<const char*>(std::memchr(buffer_.data() + searched, '\n', filled_ - searched));
    if (end != nullptr) {
      const auto length = static_cast<std::size_t>(end - start);
      if (dropped + length > kLongestHistoryLine) tooLong_ = true;
      line_ = std::string_view(start, length);
      if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
      used_ += length + 1;
      next_.offset += dropped + length + 1;
      next_.line += 1;
      return true;
    }
    std::size_t unread = filled_ - used_;
    if (unread > kLongestHistoryLine) {
      // Too long already: its end is still looked for, its bytes no longer kept.
      tooLong_ = true;
      dropped += unread;
      used_ = filled_;
      unread = 0;
    }
    const std::int64_t got = refill();
    if (got < 0) {
      failure_ = static_cast<int>(-got);
      return false;
    }
    if (got == 0) {
      endsCut_ = dropped + unread > 0;
      line_ = std::string_view(buffer_.data() + used_, unread);
      next_.offset += dropped + unread;
      used_ = filled_;
      return endsCut_;
    }
    searched = used_ + unread;
  }
}

HistoryReader::Step HistoryReader::damaged(std::string what) {
  damage_ = HistoryDamage{lineStart_.line, std::move(what)};
  return Step::kDamaged;
}

HistoryReader::Step HistoryReader::nextFields(HistoryLineFields& fields) {
  while (true) {
    if (!readLine()) {
      if (failure_ != 0) return Step::kFailed;
      if (!headerRead_) return damaged("the file is empty");
      if (ended_) return Step::kEnd;
      return damaged("the file ends before its end line: cut short");
    }
    if (endsCut_) return damaged("the line is cut short: the file ends in the middle of it");
    if (tooLong_) {
      return damaged("a line longer than " + std::to_string(kLongestHistoryLine) + " bytes");
    }
    if (ended_) return damaged("a line after the end line");
    if (!headerRead_) {
      if (auto problem = checkHistoryHeader(line_)) return damaged(std::move(*problem));
      headerRead_ = true;
      continue;
    }
    const std::size_t wordEnd = kHistoryEndWord.size() + 1;  // the word and its blank
    if (line_.size() > wordEnd && line_.substr(0, kHistoryEndWord.size()) == kHistoryEndWord &&
        line_[kHistoryEndWord.size()] == ' ' && allDigits(line_.substr(wordEnd))) {
      const std::string count(line_.substr(wordEnd));
      if (fromStart_ && count != std::to_string(entries_)) {
        return damaged("the end line counts " + count + " entries, but " +
                       std::to_string(entries_) + " come before it");
      }
      ended_ = true;
      continue;
    }
    if (auto problem = scanner_.scan(line_, fields)) return damaged(std::move(*problem));
    entries_ += 1;
    return Step::kEntry;
  }
}

HistoryReader::Step HistoryReader::next(HistoryEntry& entry) {
  HistoryLineFields fields;
  const Step step = nextFields(fields);
  if (step == Step::kEntry) entryOfFields(fields, entry);
  return step;
}

std::string historyDamageMessage(const std::string& name, const HistoryDamage& damage) {
  std::string message = name;
  if (damage.line != 0) message += ", line " + std::to_string(damage.line);
  message += ": " + damage.what;
  return message;
}

}  // namespace veldir
