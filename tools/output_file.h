#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace veldir {

/// A file the builder writes from its start, through the C library's buffer. The folders
/// above it are created first. Every failure throws std::runtime_error naming the path.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  /// Closes a file not closed yet; a failure there is not reported (call close()).
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  void close();

  /// Writes a whole file at once.
  static void writeAll(std::string path, std::string_view bytes);

 private:
  [[noreturn]] void fail(int error) const;

  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace veldir
