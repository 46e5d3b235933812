#pragma once

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/interrupt.h"

namespace veldir {

// The pieces of the machine's file services (file_system-posix.cc) that the list file's
// replacement (list_file_replacement-posix.cc), the held folder and the list file guard's probe
// build on.

/// The file a status names, by device and inode.
inline FileIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

/// A file time in nanoseconds.
inline std::int64_t nanosecondsOf(const timespec& t) {
  constexpr std::int64_t kBillion = 1000000000;
  return static_cast<std::int64_t>(t.tv_sec) * kBillion + t.tv_nsec;
}

/// True when one of the times is so recent (within 2 s) that a change made now might leave it
/// as it is (file systems stamp changes at a coarse tick; FAT keeps 2 s).
inline bool changedLately(std::int64_t modified, std::int64_t changed) {
  constexpr std::int64_t kLately = 2000000000;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::max(modified, changed) > nanosecondsOf(now) - kLately;
}

/// A File on an open descriptor, which it owns and closes; a call a signal cuts short is made
/// again unless interrupt is requested (which ends the run).
std::unique_ptr<File> adoptDescriptor(int fd, const Interrupt& interrupt);

/// Opens path with flags (mode 0666 when it creates), made again after a signal unless interrupt
/// is requested (which ends the run). The descriptor, or -1 with error set.
int openDescriptor(const std::string& path, int flags, int& error, const Interrupt& interrupt);

}  // namespace veldir
