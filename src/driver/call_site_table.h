#pragma once

#include "base/call_site_table.h"
#include "driver/call_sites.h"
#include "history/call_sites.h"
#include "listing/call_sites.h"
#include "names/board_names.h"
#include "screen/console.h"

namespace veldir {

/// Every checked call site of the program, with what each names for the sysop: the layers' own
/// tables joined. The runtime failure report names one of these; the sysop's documents list them
/// all (a test holds the two alike).
inline constexpr auto kCallSites =
    joinSiteTables(kScreenSites, kNameSites, sites::kListingSites, driver_sites::kDriverSites,
                   history_sites::kHistorySites);

static_assert(allSitesDistinct(kCallSites), "two checked calls share a call site");

}  // namespace veldir
