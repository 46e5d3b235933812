// veldir-bench-floor LIST BYTES INPUT...: the least a program can do to read a board and write
// its list, the floor that the benchmark measures veldir against. Each INPUT is read once, whole,
// through one buffer of 1 MiB; then BYTES bytes (from that buffer) are written the way veldir
// replaces its list file: a new temporary file in LIST's folder, written, flushed to the disk
// (fsync), renamed over LIST, then the folder flushed (fsync of the folder). Exits 0; or 1, the
// temporary file removed, with a line on standard error naming the call that failed; 2 for a
// wrong command line.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
char buffer[kBufferBytes];

/// The temporary file's name while it exists, to be removed when a later call fails.
std::string unfinished;

[[noreturn]] void fail(const char* call, const std::string& name) {
  const int error = errno;
  if (!unfinished.empty()) ::unlink(unfinished.c_str());
  std::fprintf(stderr, "veldir-bench-floor: %s %s: %s\n", call, name.c_str(), std::strerror(error));
  std::exit(1);
}

/// Reads the file through the buffer to its end: one open, reads of up to 1 MiB until one
/// returns nothing, one close.
void readWhole(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open", name);
  for (;;) {
    const ssize_t n = ::read(fd, buffer, kBufferBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("read", name);
    if (n == 0) break;
  }
  if (::close(fd) != 0) fail("close", name);
}

/// The folder that holds list: "." for a bare name, "/" for a name in the root.
std::string folderOf(const std::string& list) {
  const std::size_t slash = list.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : list.substr(0, slash);
}

/// Writes bytes bytes to a temporary file beside list, flushes it, renames it over list and
/// flushes the folder, in the order veldir replaces its list.
void writeReplacing(const std::string& list, unsigned long long bytes) {
  const std::string folder = folderOf(list);
  const std::string temporary =
      (folder == "/" ? "" : folder) + "/.veldir-bench-floor-" + std::to_string(::getpid()) + ".tmp";
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) fail("open", temporary);
  unfinished = temporary;
  while (bytes > 0) {
    const std::size_t size = bytes < kBufferBytes ? static_cast<std::size_t>(bytes) : kBufferBytes;
    const ssize_t n = ::write(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write", temporary);
    if (n == 0) {
      errno = EIO;
      fail("write", temporary);
    }
    bytes -= static_cast<unsigned long long>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL) fail("fsync", temporary);
  if (::rename(temporary.c_str(), list.c_str()) != 0) fail("rename", temporary);
  unfinished.clear();
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) fail("open", folder);
  if (::fsync(folderFd) != 0 && errno != EINVAL) fail("fsync", folder);
  ::close(folderFd);
  if (::close(fd) != 0) fail("close", list);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: veldir-bench-floor LIST BYTES INPUT...\n", stderr);
    return 2;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long bytes = std::strtoull(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || argv[2][0] == '-' || errno == ERANGE) {
    std::fprintf(stderr, "veldir-bench-floor: %s is not a number of bytes\n", argv[2]);
    return 2;
  }
  for (int i = 3; i < argc; ++i)
    readWhole(argv[i]);
  writeReplacing(argv[1], bytes);
  return 0;
}
