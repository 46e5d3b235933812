#include "console/text_writer.h"

#include <cerrno>
#include <cstring>

#include "console/file_result.h"

namespace veldir {

namespace {

/// Room past kBufferBytes, so that a line of up to this many bytes always fits (the list file's
/// lines hold at most 255 characters).
constexpr std::size_t kSlackBytes = 512;

}  // namespace

TextWriter::TextWriter(std::unique_ptr<File> file)
    : file_(std::move(file)), buffer_(kBufferBytes + kSlackBytes) {}

TextWriter::~TextWriter() {
  if (!file_) return;
  // Ends of runs come through here too (an exception unwinding), so nothing may escape. A file
  // written in place keeps what was written; a replacement is of no use unclosed.
  try {
    if (!failed() && !file_->replacesAtClose()) flush();
    file_->discard();
  } catch (...) {
  }
}

int TextWriter::writeLine(std::string_view bytes) {
  if (failed()) return failure_;
  if (!file_) return EBADF;
  const std::size_t size = bytes.size() + 2;
  if (used_ + size > buffer_.size()) buffer_.resize(used_ + size);
  char* out = buffer_.data() + used_;
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());  // "" may have no data
  out[bytes.size()] = '\r';
  out[bytes.size() + 1] = '\n';
  used_ += size;
  return used_ >= kBufferBytes ? flush() : kFileOk;
}

int TextWriter::flush() {
  if (failed()) return failure_;
  if (used_ == 0) return kFileOk;
  if (!file_) return EBADF;
  // Until the write returns, the buffer counts as cut short: a run that ends inside it (the
  // user's interrupt) may have written part of it, so writing it again would repeat those
  // bytes, and nothing more goes to the file.
  const std::size_t pending = used_;
  used_ = 0;
  failure_ = EINTR;
  failure_ = file_->write(buffer_.data(), pending);
  return failure_;
}

int TextWriter::close() {
  if (!file_) return kFileOk;
  const int flushed = flush();
  if (flushed != kFileOk) {
    // A list that did not all go out must not take the previous one's place.
    file_->discard();
    file_.reset();
    return flushed;
  }
  const int closed = file_->close();
  file_.reset();
  return closed;
}

}  // namespace veldir
