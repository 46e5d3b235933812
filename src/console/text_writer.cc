#include "console/text_writer.h"

#include <cerrno>

#include "console/file_result.h"

namespace veldir {

namespace {

/// The buffer is written out once it holds this much.
constexpr std::size_t kBufferBytes = 64 * 1024;

}  // namespace

TextWriter::TextWriter(std::unique_ptr<File> file) : file_(std::move(file)) {
  buffer_.reserve(kBufferBytes + 512);
}

TextWriter::~TextWriter() {
  if (!file_) return;
  // Ends of runs come through here too (an exception unwinding), so nothing may escape.
  try {
    if (!failed()) flush();
    file_->close();
  } catch (...) {
  }
}

int TextWriter::writeLine(std::string_view bytes) {
  if (failed()) return failure_;
  if (!file_) return EBADF;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  buffer_.push_back('\r');
  buffer_.push_back('\n');
  return buffer_.size() >= kBufferBytes ? flush() : kFileOk;
}

int TextWriter::flush() {
  if (failed()) return failure_;
  if (buffer_.empty()) return kFileOk;
  if (!file_) return EBADF;
  int result = kFileOk;
  try {
    result = file_->write(buffer_.data(), buffer_.size());
  } catch (...) {
    // The run ends while the buffer was going out (the user's interrupt): part of it may be
    // written, so writing it again would repeat those bytes. Nothing more goes to the file.
    buffer_.clear();
    failure_ = EINTR;
    throw;
  }
  buffer_.clear();
  failure_ = result;
  return result;
}

int TextWriter::close() {
  if (!file_) return kFileOk;
  const int flushed = flush();
  const int closed = file_->close();
  file_.reset();
  return flushed != kFileOk ? flushed : closed;
}

}  // namespace veldir
