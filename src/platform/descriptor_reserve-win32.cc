#include "platform/descriptor_reserve.h"

namespace veldir {

// A directory file kept on Windows holds no handle (file_system-win32.cc): no limit is raised,
// and the machine's files do not ask.
std::size_t raiseDescriptorLimitForKeeping() { return 0; }

}  // namespace veldir
