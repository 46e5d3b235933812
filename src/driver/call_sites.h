#pragma once

#include <array>

#include "base/call_site_table.h"
#include "base/run_end.h"

namespace veldir::driver_sites {

// Fixed identifiers of the driver's checked operations, shown in the runtime failure report.
inline constexpr CallSite kStatusRead{0x0003, 0x0010};
inline constexpr CallSite kStatusClose{0x0003, 0x0024};
inline constexpr CallSite kPrefileRead{0x0003, 0x0110};
inline constexpr CallSite kPrefileEnd{0x0003, 0x0126};
inline constexpr CallSite kPrefileClose{0x0003, 0x013A};
inline constexpr CallSite kPrefileWrite{0x0003, 0x0152};
inline constexpr CallSite kListFileFlush{0x0003, 0x0168};
/// What a list of another form writes before the prefiles (a web page's head).
inline constexpr CallSite kListFileBegin{0x0003, 0x016C};
/// Out of memory, wherever the run was: the one report for it.
inline constexpr CallSite kOutOfMemory{0x0003, 0x0180};
/// The history kept with --history, at start-up: the turn taken on it, its open, the new one's
/// creation beside it.
inline constexpr CallSite kHistoryTurn{0x0003, 0x0190};
inline constexpr CallSite kHistoryOpen{0x0003, 0x0194};
inline constexpr CallSite kHistoryCreate{0x0003, 0x0198};

/// The driver's sites, with what each names for the sysop.
inline constexpr auto kDriverSites = std::to_array<NamedCallSite>({
    {kStatusRead, "a read of status.dat"},
    {kStatusClose, "the close of status.dat"},
    {kPrefileRead, "a read of a prefile"},
    {kPrefileEnd, "the end of a prefile"},
    {kPrefileClose, "the close of a prefile"},
    {kPrefileWrite, "the list file: a prefile's line"},
    {kListFileFlush, "the list file: what start-up wrote to it, written out"},
    {kListFileBegin, "the list file: what a web page or JSON document writes before the prefiles"},
    {kOutOfMemory, "out of memory, wherever the run was"},
    {kHistoryTurn, "the history: the wait for another run on it to end"},
    {kHistoryOpen, "the open of the history"},
    {kHistoryCreate, "the creation of the new history beside the old one"},
});

}  // namespace veldir::driver_sites
