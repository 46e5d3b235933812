#include "files/text_writer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "platform/file_result.h"

namespace veldir {

namespace {

/// Room past the chunk written at a time, so that a line of up to this many bytes always fits: the
/// list file's lines hold at most 255 characters, 765 bytes as glyphs in UTF-8, and a row of a web
/// page or a JSON document, put together in place, takes at most a few kilobytes.
constexpr std::size_t kSlackBytes = 4096;

/// The longest line commitLine turns into glyphs without a copy on the heap: any line of a list.
constexpr std::size_t kLongestLineInPlace = 256;

}  // namespace

TextWriter::TextWriter(std::unique_ptr<File> file, LineBytes lineBytes)
    : file_(std::move(file)),
      glyphs_(lineBytes == LineBytes::kUtf8Glyphs),
      chunkBytes_(file_ && file_->writeChunkBytes() > 0 ? file_->writeChunkBytes() : kBufferBytes),
      buffer_(chunkBytes_ + kSlackBytes) {}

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
  char* out = reserve((glyphs_ ? bytes.size() * kMostGlyphBytes : bytes.size()) + 2);
  if (glyphs_) {
    out = putCp437(out, bytes);
  } else if (!bytes.empty()) {  // "" may have no data
    std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
  }
  *out++ = '\r';
  *out++ = '\n';
  return commit(out);
}

int TextWriter::write(std::string_view bytes) {
  if (failed()) return failure_;
  if (!file_) return EBADF;
  if (bytes.empty()) return kFileOk;
  char* out = reserve(bytes.size());
  std::memcpy(out, bytes.data(), bytes.size());
  return commit(out + bytes.size());
}

char* TextWriter::grow(std::size_t size) {
  buffer_.resize(used_ + size);
  return buffer_.data() + used_;
}

int TextWriter::commitGlyphLine(char* end) {
  if (failed()) return failure_;
  if (!file_) return EBADF;
  // The glyphs take the place of the bytes they are made from: the bytes are copied out first.
  char* const start = buffer_.data() + used_;
  const auto size = static_cast<std::size_t>(end - start);
  std::array<char, kLongestLineInPlace> line;
  std::string longer;
  std::string_view bytes;
  if (size <= line.size()) {
    std::memcpy(line.data(), start, size);
    bytes = std::string_view(line.data(), size);
  } else {
    longer.assign(start, size);
    bytes = longer;
  }
  end = putCp437(start, bytes);
  *end++ = '\r';
  *end++ = '\n';
  return commit(end);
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
