#include "platform/descriptor_reserve.h"

namespace veldir {

// Windows opens each directory file afresh in each pass: nothing is kept.
std::size_t raiseDescriptorLimitForKeeping() { return 0; }

}  // namespace veldir
