#pragma once

#include <string>
#include <string_view>

namespace veldir {

/// What a sink that may leave bytes out (screen/terminal_sink.h) returns for a write it gave up
/// on: nothing failed, but the bytes from some point on never reached the terminal.
inline constexpr int kBytesLeftOut = -1;

/// A place bytes go: a file descriptor (standard output, standard error) or, in tests, a string.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes all of bytes; returns 0, 101 for a short write or a full disk, else the error number
  /// (or, for a sink that may leave bytes out, kBytesLeftOut).
  virtual int write(std::string_view bytes) = 0;
};

/// Writes to a file descriptor, retrying on EINTR and partial writes.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  int write(std::string_view bytes) override;

 private:
  int fd_;
};

/// Collects the bytes in memory; can be told to fail, for tests.
class StringSink : public ByteSink {
 public:
  int write(std::string_view bytes) override {
    if (failWith_ != 0) return failWith_;
    text_.append(bytes);
    return 0;
  }
  const std::string& text() const { return text_; }
  void failWith(int code) { failWith_ = code; }

 private:
  std::string text_;
  int failWith_ = 0;
};

}  // namespace veldir
