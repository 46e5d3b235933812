#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file_result.h"
#include "replacement/list_file_posix.h"

namespace veldir {

namespace {

/// The piece the copy compares and writes at a time: a list that changed only here and there
/// is rewritten only there.
constexpr std::size_t kBlock = std::size_t{256} << 10;

/// Reads exactly size bytes at offset; 0, or the failure code (a file that ends first is short).
int readAllAt(int fd, char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return kShortRead;
    bytes += n;
    offset += n;
    size -= static_cast<std::size_t>(n);
  }
  return kFileOk;
}

/// Writes all of size bytes at offset; 0, or the write's failure code.
int writeAllAt(int fd, const char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return writeFailureCode(errno);
    if (n == 0) return kShortWrite;
    bytes += n;
    offset += n;
    size -= static_cast<std::size_t>(n);
  }
  return kFileOk;
}

/// Copies the bytes from begin to end of from to the same offsets of to.
int copyRange(int from, int to, off_t begin, off_t end, std::vector<char>& buffer) {
  for (off_t offset = begin; offset < end;) {
    const auto size = static_cast<std::size_t>(std::min<off_t>(end - offset, kBlock));
    if (const int read = readAllAt(from, buffer.data(), size, offset)) return read;
    if (const int written = writeAllAt(to, buffer.data(), size, offset)) return written;
    offset += static_cast<off_t>(size);
  }
  return kFileOk;
}

/// The old list's bytes that the copy has overwritten or cut off, kept in a file with no name
/// in the system's temporary folder (at their own offsets), so that a copy that cannot finish
/// puts them back. Nothing is kept where nothing differs.
class OldBytes {
 public:
  OldBytes() = default;
  ~OldBytes() {
    if (fd_ >= 0) ::close(fd_);
  }
  OldBytes(const OldBytes&) = delete;
  OldBytes& operator=(const OldBytes&) = delete;

  /// Keeps the size bytes at offset, whose old content is in bytes; 0 or the failure code.
  int keep(const char* bytes, std::size_t size, off_t offset) {
    if (fd_ < 0) {
      int error = kFileOk;
      fd_ = unnamedStagingFile(error);
      if (fd_ < 0) return error;
    }
    if (const int written = writeAllAt(fd_, bytes, size, offset)) return written;
    if (!ranges_.empty() && ranges_.back().first + ranges_.back().second == offset) {
      ranges_.back().second += static_cast<off_t>(size);
    } else {
      ranges_.emplace_back(offset, static_cast<off_t>(size));
    }
    return kFileOk;
  }

  /// Keeps the bytes of list from begin to end, read from it.
  int keepFrom(int list, off_t begin, off_t end, std::vector<char>& buffer) {
    for (off_t offset = begin; offset < end;) {
      const auto size = static_cast<std::size_t>(std::min<off_t>(end - offset, kBlock));
      if (const int read = readAllAt(list, buffer.data(), size, offset)) return read;
      if (const int kept = keep(buffer.data(), size, offset)) return kept;
      offset += static_cast<off_t>(size);
    }
    return kFileOk;
  }

  /// Puts what was kept back into list and cuts it to its old length, then flushes it. All that
  /// can be done is done; false when something of it failed.
  bool putBack(int list, off_t oldSize, std::vector<char>& buffer) {
    bool whole = true;
    for (const auto& [begin, length] : ranges_) {
      if (copyRange(fd_, list, begin, begin + length, buffer) != kFileOk) whole = false;
    }
    if (::ftruncate(list, oldSize) != 0) whole = false;
    return syncToDisk(list) == kFileOk && whole;
  }

 private:
  int fd_ = -1;
  std::vector<std::pair<off_t, off_t>> ranges_;  // offset and length, in the order kept
};

/// Makes sure there is room for the new list's size bytes before any old byte is overwritten:
/// reserved where the file system can (fallocate), and elsewhere (ext2, some network file
/// systems) by writing the new list's bytes past the old end first, cut back off when that
/// fails. tailWritten says whether that was done.
int makeRoom(int from, int to, off_t oldSize, off_t newSize, bool& tailWritten,
             std::vector<char>& buffer) {
  tailWritten = false;
  if (newSize == 0) return kFileOk;
  int reserved = 0;
  do {
    reserved = ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, newSize);
  } while (reserved != 0 && errno == EINTR);
  if (reserved == 0) return kFileOk;
  if (errno == ENOSPC || errno == EDQUOT) return writeFailureCode(errno);
  // The old bytes are overwritten where they stand, which takes no room of its own.
  if (newSize <= oldSize) return kFileOk;
  if (const int copied = copyRange(from, to, oldSize, newSize, buffer)) {
    ::ftruncate(to, oldSize);
    return copied;
  }
  tailWritten = true;
  return kFileOk;
}

}  // namespace

int copyListOver(int from, int to, bool readable) {
  struct stat newList {};
  struct stat oldList {};
  if (::fstat(from, &newList) != 0 || ::fstat(to, &oldList) != 0) return errno;
  const off_t newSize = newList.st_size;
  const off_t oldSize = oldList.st_size;
  std::vector<char> fresh(kBlock);
  std::vector<char> old(kBlock);
  bool tailWritten = false;
  if (const int room = makeRoom(from, to, oldSize, newSize, tailWritten, fresh)) return room;

  OldBytes kept;
  int result = kFileOk;
  // Only the pieces that differ are written, each kept first: what is written is what can be
  // put back.
  const off_t common = std::min(oldSize, newSize);
  for (off_t offset = 0; offset < common && result == kFileOk;) {
    const auto size = static_cast<std::size_t>(std::min<off_t>(common - offset, kBlock));
    result = readAllAt(from, fresh.data(), size, offset);
    if (result == kFileOk && readable) {
      result = readAllAt(to, old.data(), size, offset);
      if (result == kFileOk && std::memcmp(fresh.data(), old.data(), size) == 0) {
        offset += static_cast<off_t>(size);
        continue;
      }
      if (result == kFileOk) result = kept.keep(old.data(), size, offset);
    }
    if (result == kFileOk) result = writeAllAt(to, fresh.data(), size, offset);
    offset += static_cast<off_t>(size);
  }
  if (result == kFileOk && !tailWritten && newSize > oldSize) {
    result = copyRange(from, to, oldSize, newSize, fresh);
  }
  if (result == kFileOk && newSize < oldSize) {
    if (readable) result = kept.keepFrom(to, newSize, oldSize, old);
    if (result == kFileOk && ::ftruncate(to, newSize) != 0) result = errno;
  }
  // Written today, as a list put in place by a rename is, however little of it differed.
  if (result == kFileOk) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (::futimens(to, times) != 0 && errno != EPERM && errno != EACCES) result = errno;
  }
  if (result == kFileOk) result = syncToDisk(to);
  if (result != kFileOk) kept.putBack(to, oldSize, old);
  return result;
}

}  // namespace veldir
