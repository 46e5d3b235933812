#pragma once

#include "base/call_site_table.h"
#include "base/run_end.h"

namespace veldir::history_sites {

// Fixed identifiers of the history's checked operations, shown in the runtime failure report.
inline constexpr CallSite kHistoryRead{0x0004, 0x0010};
inline constexpr CallSite kHistoryWrite{0x0004, 0x0020};

/// The history's sites, with what each names for the sysop.
inline constexpr auto kHistorySites = std::to_array<NamedCallSite>({
    {kHistoryRead, "a read of the history (--history)"},
    {kHistoryWrite, "a write to the new history"},
});

}  // namespace veldir::history_sites
