#pragma once

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "platform/file_result.h"
#include "platform/file_system.h"

namespace veldir {

/// How writeLine puts a line's bytes in the file.
enum class LineBytes {
  kAsGiven,     ///< byte for byte, as the board's code page 437 text
  kUtf8Glyphs,  ///< each byte as the UTF-8 form of the glyph the screen draws for it (cp437Glyph)
};

/// Writes a text file line by line, each line followed by carriage return and line feed,
/// through a buffer: no system call per line. A write that fails is reported by the call that
/// met it, and nothing more is written to the file after it.
class TextWriter {
 public:
  /// The buffer is written out once it holds this much, unless the file asks for another size
  /// (File::writeChunkBytes): large writes, about 300 for the list file of a million entries.
  /// Timed at a million entries against 256 KiB: 0.98 of its time (1 MiB: 0.97, but the run's
  /// peak memory then passes 4 MiB).
  static constexpr std::size_t kBufferBytes = 512 * 1024;

  explicit TextWriter(std::unique_ptr<File> file, LineBytes lineBytes = LineBytes::kAsGiven);
  /// Ends a file that was not closed (a run that ends early) by discarding it: a list file being
  /// replaced is removed and the previous one stays; a file written in place gets what is
  /// buffered (unless a write has failed) and keeps everything written so far.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  /// Appends bytes and a line end. Returns 0, or the failure code when the buffer had to be
  /// written out and that failed.
  int writeLine(std::string_view bytes);
  /// Appends bytes as they are, with no line end, whatever LineBytes says: for a file that
  /// forms its own text (a web page, a JSON document). 0, or the failure code as writeLine.
  int write(std::string_view bytes);
  /// For a writer that puts its text together in place: room for size bytes after what is
  /// buffered, to be followed by commit with the end of what it wrote there.
  char* reserve(std::size_t size) {
    return used_ + size <= buffer_.size() ? buffer_.data() + used_ : grow(size);
  }
  /// Counts the bytes from the last reserve up to end as written, as write would have; 0, or
  /// the failure code (nothing is counted after a failure).
  int commit(const char* end) {
    if (failed()) return failure_;
    if (!file_) return EBADF;
    used_ = static_cast<std::size_t>(end - buffer_.data());
    return used_ >= chunkBytes_ ? flush() : kFileOk;
  }
  /// For a line put together in place: room for size bytes of it after what is buffered, to be
  /// followed by commitLine with the end of what was put there.
  char* reserveLine(std::size_t size) {
    return reserve((glyphs_ ? size * kMostGlyphBytes : size) + 2);
  }
  /// Ends the line from the last reserveLine up to end as writeLine(those bytes) would: each as
  /// its glyph for kUtf8Glyphs, then the line end. 0, or the failure code as writeLine.
  int commitLine(char* end) {
    if (glyphs_) return commitGlyphLine(end);
    *end++ = '\r';
    *end++ = '\n';
    return commit(end);
  }
  /// True for LineBytes::kAsGiven: a line's bytes go to the file as they are, so that a writer
  /// may put several lines together in place after one reserve, each with its "\r\n".
  bool writesBytesAsGiven() const { return !glyphs_; }
  /// Writes out the buffer; 0 or the failure code.
  int flush();
  /// Flushes and closes; 0 or the failure code. A file whose flush fails is discarded instead
  /// of closed. Later calls return 0.
  int close();
  /// True once a write has failed; every later call then returns its code and writes nothing.
  bool failed() const { return failure_ != 0; }

 private:
  /// reserve's buffer grown to hold size more bytes.
  char* grow(std::size_t size);
  /// commitLine for kUtf8Glyphs.
  int commitGlyphLine(char* end);

  std::unique_ptr<File> file_;
  bool glyphs_;               // LineBytes::kUtf8Glyphs
  std::size_t chunkBytes_;    // the buffer is written out once it holds this much
  std::vector<char> buffer_;  // sized once (grown only for a line longer than its slack)
  std::size_t used_ = 0;      // the bytes of buffer_ that wait to be written
  int failure_ = 0;           // the failure code of the write that failed, 0 while none has
};

}  // namespace veldir
