#pragma once

#include "base/run_end.h"

namespace veldir::history_sites {

// Fixed identifiers of the history's checked operations, shown in the runtime failure report.
inline constexpr CallSite kHistoryRead{0x0004, 0x0010};
inline constexpr CallSite kHistoryWrite{0x0004, 0x0020};

}  // namespace veldir::history_sites
