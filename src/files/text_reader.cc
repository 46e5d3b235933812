#include "files/text_reader.h"

#include <cerrno>

#include "platform/file_result.h"

namespace veldir {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfFileMark = 26;  // Ctrl-Z

}  // namespace

TextReader::TextReader(std::unique_ptr<File> file, const Interrupt* interrupt)
    : file_(std::move(file)), interrupt_(interrupt) {
  buffer_.resize(kBufferBytes);
}

TextReader::~TextReader() = default;

int TextReader::fill() {
  if (position_ < filled_ || physicalEnd_) return kFileOk;
  if (!file_) return EBADF;
  // Every read, not every line: a line may never end (a device, a pipe that sends no CR).
  if (interrupt_ != nullptr) interrupt_->check();
  const std::int64_t got = file_->read(buffer_.data(), buffer_.size());
  if (got < 0) return static_cast<int>(-got);
  position_ = 0;
  filled_ = static_cast<std::size_t>(got);
  if (got == 0) physicalEnd_ = true;
  return kFileOk;
}

int TextReader::readLine(LineText& line) {
  line = LineText();
  for (;;) {
    if (const int result = fill(); result != kFileOk) return result;
    // The Ctrl-Z is never taken, so every later read stops at it again.
    if (position_ == filled_ || buffer_[position_] == kEndOfFileMark) return kFileOk;
    const std::uint8_t byte = buffer_[position_++];
    if (byte == kCarriageReturn) break;
    // Past 255 characters append keeps the line as it is: the rest of the line is skipped.
    line.append(static_cast<char>(byte));
  }
  if (const int result = fill(); result != kFileOk) return result;
  if (position_ < filled_ && buffer_[position_] == kLineFeed) ++position_;
  return kFileOk;
}

int TextReader::endOfFile(bool& atEnd) {
  if (const int result = fill(); result != kFileOk) return result;
  atEnd = position_ == filled_ || buffer_[position_] == kEndOfFileMark;
  return kFileOk;
}

int TextReader::close() {
  if (!file_) return kFileOk;
  const int result = file_->close();
  file_.reset();
  return result;
}

}  // namespace veldir
