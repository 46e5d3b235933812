#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/short_string.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"

namespace veldir {

/// Reads a text file line by line by the board's rules: a line ends at a carriage return (a
/// line feed right after it belongs to the line end); a line longer than 255 characters keeps
/// its first 255 and the rest of it is skipped; the file ends after its last byte or at a
/// Ctrl-Z (byte 26), after which nothing is read. Buffered: one read call per buffer, not per
/// line. The interrupt, when given, is looked at before every read (and ends the run).
class TextReader {
 public:
  explicit TextReader(std::unique_ptr<File> file, const Interrupt* interrupt = nullptr);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// Reads the next line (empty at the end). Returns 0 or the failure code of a read.
  int readLine(LineText& line);
  /// Sets atEnd when the last byte has been read or the next byte is a Ctrl-Z.
  /// Returns 0 or the failure code of a read.
  int endOfFile(bool& atEnd);
  /// Closes the file; 0 or the failure code. Later calls return 0.
  int close();

 private:
  /// Makes sure a byte is buffered if the file has one; 0 or the failure code.
  int fill();

  std::unique_ptr<File> file_;
  const Interrupt* interrupt_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool physicalEnd_ = false;
};

}  // namespace veldir
