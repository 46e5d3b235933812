/*
 * Writes all the bytes to a descriptor, going on after partial writes and signals, and waiting in
 * poll when a non-blocking descriptor is full.
 */
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/byte_sink.h"
#include "platform/file_result.h"

namespace veldir {

namespace {

/// Waits until fd takes more bytes: for a descriptor left non-blocking by whoever opened it.
int waitWritable(int fd) {
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLOUT;
  // There is no time limit: a reader that never drains the descriptor holds the caller here.
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

int FdSink::write(std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, next, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (const int error = waitWritable(fd_); error != 0) return writeFailureCode(error);
        continue;
      }
      return writeFailureCode(errno);
    }
    // Zero bytes taken with some left ends the write as an error, or the loop could spin forever.
    if (n == 0) return kShortWrite;
    next += n;
    left -= static_cast<std::size_t>(n);
  }
  return kFileOk;
}

}  // namespace veldir
