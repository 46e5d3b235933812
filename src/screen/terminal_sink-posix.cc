#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/file_result.h"
#include "screen/terminal_sink.h"

namespace veldir {

namespace {

/// How long one wait for the terminal lasts before the interrupt is looked at again.
constexpr int kPollMilliseconds = 10;

std::int64_t monotonicMilliseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

/// The terminal behind fd opened again for writing, non-blocking; -1 when it cannot be.
int openNonBlocking(int fd) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  return ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

TerminalSink::TerminalSink(int fd, const Interrupt& interrupt)
    : blocking_(fd), nonBlocking_(openNonBlocking(fd)), interrupt_(interrupt) {}

TerminalSink::~TerminalSink() {
  if (nonBlocking_ >= 0) ::close(nonBlocking_);
}

int TerminalSink::write(std::string_view bytes) {
  if (nonBlocking_ < 0) return blocking_.write(bytes);
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  std::int64_t lastTaken = monotonicMilliseconds();
  std::int64_t interruptSeen = -1;  // when this write first found the interrupt requested
  while (left > 0) {
    const ssize_t n = ::write(nonBlocking_, next, left);
    if (n > 0) {
      next += n;
      left -= static_cast<std::size_t>(n);
      lastTaken = monotonicMilliseconds();
      continue;
    }
    if (n == 0) return kShortWrite;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return writeFailureCode(errno);
    const bool impatient = impatient_.load();
    if (impatient || interrupt_.requested()) {
      // The terminal is given its moment from the later of its last byte and the interrupt.
      const std::int64_t now = monotonicMilliseconds();
      if (interruptSeen < 0) interruptSeen = now;
      const std::int64_t patience = impatient ? kAfterLeftOutMilliseconds : kPatienceMilliseconds;
      if (now - std::max(lastTaken, interruptSeen) >= patience) {
        impatient_.store(true);
        return kBytesLeftOut;
      }
    }
    struct pollfd ready {};
    ready.fd = nonBlocking_;
    ready.events = POLLOUT;
    ::poll(&ready, 1, kPollMilliseconds);  // a signal that cuts it short is looked at above
  }
  return kFileOk;
}

}  // namespace veldir
