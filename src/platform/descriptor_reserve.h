#pragma once

#include <cstddef>

namespace veldir {

/// The most record files a run keeps open from one pass over the board to the next.
inline constexpr std::size_t kMostFilesKept = 16384;
/// The descriptors left free however many files are kept: the run's own files (the list file,
/// the board's other record files, folders being listed, the commit point's lock, a history
/// file) and a margin.
inline constexpr std::size_t kDescriptorsLeftFree = 256;
/// Of those, what a run given --history holds from start-up to its end: the lock on the
/// history's folder, the old history and the new one written beside it.
inline constexpr std::size_t kHistoryDescriptors = 3;
/// The most the run's other files take at once: status.dat, uploads.dat, verbose.dat, the list
/// file with its staging file and its lock, a prefile, the held folder and one being listed, the
/// three standard streams and the terminal's second descriptor.
inline constexpr std::size_t kRunDescriptors = 14;
static_assert(kDescriptorsLeftFree >= 2 * (kRunDescriptors + kHistoryDescriptors),
              "the descriptors left free cover the run's own files, the history's among them, "
              "twice over");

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
