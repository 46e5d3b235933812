#pragma once

#include <cstddef>

namespace veldir {

/// The most record files a run keeps open from one pass over the board to the next.
inline constexpr std::size_t kMostFilesKept = 16384;
/// The descriptors left free however many files are kept: the run's own files (the list file,
/// the board's other record files, folders being listed, the commit point's lock, a history
/// file) and a margin.
inline constexpr std::size_t kDescriptorsLeftFree = 256;

/// Raises the process's soft descriptor limit toward its hard one, to make room for the files
/// kept, and returns how many may be kept: at most kMostFilesKept, with kDescriptorsLeftFree of
/// the limit left free, and (where the system tells how full its file table is) at most half of
/// the table still free, so that the board's own programs never run out of it. 0 where the
/// limit leaves no room. Windows, whose kept files hold no handle, has no limit to raise: there it
/// returns 0 and is not asked.
std::size_t raiseDescriptorLimitForKeeping();

/// The rule of raiseDescriptorLimitForKeeping, on the soft limit after the raise and the room
/// left in the system's file table (0 where it does not tell).
std::size_t filesToKeep(unsigned long long softLimit, unsigned long long tableFree);

}  // namespace veldir
