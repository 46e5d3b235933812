#include <sys/resource.h>

#include <algorithm>
#include <fstream>

#include "platform/descriptor_reserve.h"

namespace veldir {

namespace {

/// The file table's free entries as Linux tells them (its allocated, unused and largest
/// counts); 0 where the system does not tell.
unsigned long long fileTableFree() {
  std::ifstream counts("/proc/sys/fs/file-nr");
  unsigned long long allocated = 0;
  unsigned long long unused = 0;
  unsigned long long most = 0;
  if (!(counts >> allocated >> unused >> most) || most <= allocated) return 0;
  return most - allocated;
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
