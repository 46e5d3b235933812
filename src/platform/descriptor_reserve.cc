/*
 * Caps the number of files kept by the descriptor limit and the file table's free room.
 */
#include "platform/descriptor_reserve.h"

#include <algorithm>

namespace veldir {

std::size_t filesToKeep(unsigned long long softLimit, unsigned long long tableFree) {
  // Without this return, the unsigned subtraction below could wrap round.
  if (softLimit <= kDescriptorsLeftFree) return 0;
  unsigned long long keep = std::min<unsigned long long>(kMostFilesKept,
                                                         softLimit - kDescriptorsLeftFree);
  if (tableFree > 0) keep = std::min(keep, tableFree / 2);
  return static_cast<std::size_t>(keep);
}

}  // namespace veldir
