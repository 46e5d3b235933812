#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/descriptor_reserve.h"

namespace veldir {

namespace {

/// The file table's free entries as Linux tells them (its allocated, unused and largest
/// counts); 0 where the system does not tell.
unsigned long long fileTableFree() {
  // Read with plain calls: a stream would set up the locale machinery for three numbers.
  const int fd = ::open("/proc/sys/fs/file-nr", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[96];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  unsigned long long counts[3] = {};
  char* at = text;
  for (unsigned long long& count : counts) {
    char* end = nullptr;
    count = std::strtoull(at, &end, 10);
    if (end == at) return 0;
    at = end;
  }
  const unsigned long long allocated = counts[0];
  const unsigned long long most = counts[2];
  return most > allocated ? most - allocated : 0;
}

}  // namespace

std::size_t raiseDescriptorLimitForKeeping() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const rlim_t wanted = kMostFilesKept + kDescriptorsLeftFree;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  const unsigned long long soft = limit.rlim_cur == RLIM_INFINITY ? wanted : limit.rlim_cur;
  return filesToKeep(soft, fileTableFree());
}

}  // namespace veldir
