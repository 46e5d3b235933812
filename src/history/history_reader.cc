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

bool HistoryReader::readLine() {
  line_.clear();
  endsCut_ = false;
  tooLong_ = false;
  lineStart_ = next_;
  bool any = false;
  while (true) {
    if (used_ == filled_) {
      bufferOffset_ += filled_;
      used_ = 0;
      if (filled_ != 0 && buffer_.size() < kBufferBytes) buffer_.resize(buffer_.size() * 2);
      filled_ = 0;
      const std::int64_t got = file_.readAt(bufferOffset_, buffer_.data(), buffer_.size());
      if (got < 0) {
        failure_ = static_cast<int>(-got);
        return false;
      }
      if (got == 0) {
        endsCut_ = any;
        return any;
      }
      filled_ = static_cast<std::size_t>(got);
    }
    any = true;
    const char* start = buffer_.data() + used_;
    const auto* end = static_cast<const char*>(std::memchr(start, '\n', filled_ - used_));
    const std::size_t length = end ? static_cast<std::size_t>(end - start) : filled_ - used_;
    if (line_.size() + length > kLongestHistoryLine) {
      tooLong_ = true;
    } else {
      line_.append(start, length);
    }
    used_ += length + (end ? 1 : 0);
    next_.offset += length + (end ? 1 : 0);
    if (end) {
      next_.line += 1;
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      return true;
    }
  }
}

HistoryReader::Step HistoryReader::damaged(std::string what) {
  damage_ = HistoryDamage{lineStart_.line, std::move(what)};
  return Step::kDamaged;
}

HistoryReader::Step HistoryReader::next(HistoryEntry& entry) {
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
    const std::string endPrefix = std::string(kHistoryEndWord) + " ";
    if (line_.find('\t') == std::string::npos && line_.rfind(endPrefix, 0) == 0 &&
        allDigits(std::string_view(line_).substr(endPrefix.size()))) {
      if (fromStart_ && line_.substr(endPrefix.size()) != std::to_string(entries_)) {
        return damaged("the end line counts " + line_.substr(endPrefix.size()) + " entries, but " +
                       std::to_string(entries_) + " come before it");
      }
      ended_ = true;
      continue;
    }
    if (auto problem = parseHistoryLine(line_, entry)) return damaged(std::move(*problem));
    entries_ += 1;
    return Step::kEntry;
  }
}

std::string historyDamageMessage(const std::string& name, const HistoryDamage& damage) {
  std::string message = name;
  if (damage.line != 0) message += ", line " + std::to_string(damage.line);
  message += ": " + damage.what;
  return message;
}

}  // namespace veldir
