#pragma once

#include <array>
#include <cstdint>

#include "base/call_site_table.h"
#include "base/run_end.h"

namespace veldir::sites {

// The fixed identifiers of the listing engine's checked file operations, shown in the runtime
// failure report. Every checked call in the listing has its own offset, so a report names the
// one operation that failed.

inline constexpr std::uint16_t kListingSegment = 0x0002;

// The walk over uploads.dat.
inline constexpr CallSite kBaseRead{kListingSegment, 0x0010};
inline constexpr CallSite kBaseCount{kListingSegment, 0x0014};

// A base's directory file.
inline constexpr CallSite kHeaderRead{kListingSegment, 0x0020};
inline constexpr CallSite kDirectoryCount{kListingSegment, 0x0024};
inline constexpr CallSite kEntryRead{kListingSegment, 0x0028};
inline constexpr CallSite kCountingClose{kListingSegment, 0x002C};
inline constexpr CallSite kWritingClose{kListingSegment, 0x0030};
inline constexpr CallSite kCountingOpen{kListingSegment, 0x0034};
inline constexpr CallSite kWritingOpen{kListingSegment, 0x0038};

// Lines written to the list file.
inline constexpr CallSite kHeadingBlank1{kListingSegment, 0x0040};
inline constexpr CallSite kHeadingBlank2{kListingSegment, 0x0044};
inline constexpr CallSite kHeadingName{kListingSegment, 0x0048};
inline constexpr CallSite kHeadingUnderline{kListingSegment, 0x004C};
inline constexpr CallSite kHeadingColumns{kListingSegment, 0x0050};
inline constexpr CallSite kHeadingDashes{kListingSegment, 0x0054};
inline constexpr CallSite kFileLine{kListingSegment, 0x0058};
inline constexpr CallSite kExtendedLine{kListingSegment, 0x005C};

// A web page's steps: what the scan writes after the counting pass (the contents and the rest
// before the first base), for a base's heading, for an entry, after a base's last entry.
inline constexpr CallSite kPageBases{kListingSegment, 0x0080};
inline constexpr CallSite kPageHeading{kListingSegment, 0x0084};
inline constexpr CallSite kPageEntry{kListingSegment, 0x0088};
inline constexpr CallSite kPageBaseEnd{kListingSegment, 0x008C};

// A JSON document's steps, the same four.
inline constexpr CallSite kJsonBases{kListingSegment, 0x0090};
inline constexpr CallSite kJsonHeading{kListingSegment, 0x0094};
inline constexpr CallSite kJsonEntry{kListingSegment, 0x0098};
inline constexpr CallSite kJsonBaseEnd{kListingSegment, 0x009C};

// The closes at the end of the scan.
inline constexpr CallSite kUploadsClose{kListingSegment, 0x0060};
inline constexpr CallSite kVerboseClose{kListingSegment, 0x0064};
inline constexpr CallSite kListFileClose{kListingSegment, 0x0068};

// The opens at the start of the scan, where they fail for a reason of the system.
inline constexpr CallSite kUploadsOpen{kListingSegment, 0x0070};
inline constexpr CallSite kVerboseOpen{kListingSegment, 0x0074};

// The history kept with --history, at the end of the scan: the new one written out to the disk
// before the list's close, put in the old one's place after it, the old one closed.
inline constexpr CallSite kHistorySync{kListingSegment, 0x00A0};
inline constexpr CallSite kHistoryInPlace{kListingSegment, 0x00A4};
inline constexpr CallSite kHistoryClose{kListingSegment, 0x00A8};

/// The listing's sites, with what each names for the sysop.
inline constexpr auto kListingSites = std::to_array<NamedCallSite>({
    {kBaseRead, "a read of uploads.dat"},
    {kBaseCount, "the size of uploads.dat"},
    {kHeaderRead, "a read of a directory file's header"},
    {kDirectoryCount, "the size of a directory file"},
    {kEntryRead, "a read of an entry of a directory file"},
    {kCountingClose, "the close of a directory file after counting its entries"},
    {kWritingClose, "the close of a directory file after listing its entries"},
    {kCountingOpen, "the open of a directory file for counting its entries"},
    {kWritingOpen, "the open of a directory file for listing its entries"},
    {kHeadingBlank1, "the list file: the first blank line before a base's heading"},
    {kHeadingBlank2, "the list file: the second blank line before a base's heading"},
    {kHeadingName, "the list file: a base's name"},
    {kHeadingUnderline, "the list file: the line under a base's name"},
    {kHeadingColumns, "the list file: the column heads"},
    {kHeadingDashes, "the list file: the dashes under the column heads"},
    {kFileLine, "the list file: an entry's line"},
    {kExtendedLine, "the list file: an extended description line"},
    {kUploadsClose, "the close of uploads.dat"},
    {kVerboseClose, "the close of verbose.dat"},
    {kListFileClose, "the close of the list file"},
    {kUploadsOpen, "the open of uploads.dat"},
    {kVerboseOpen, "the open of verbose.dat"},
    {kPageBases, "the web page: the contents, before the first base"},
    {kPageHeading, "the web page: a base's heading"},
    {kPageEntry, "the web page: an entry"},
    {kPageBaseEnd, "the web page: the end of a base"},
    {kJsonBases, "the JSON document: what comes before the first base"},
    {kJsonHeading, "the JSON document: a base's heading"},
    {kJsonEntry, "the JSON document: an entry"},
    {kJsonBaseEnd, "the JSON document: the end of a base"},
    {kHistorySync, "the new history: written out to the disk"},
    {kHistoryInPlace, "the new history: put in the old one's place, after the list"},
    {kHistoryClose, "the close of the old history"},
});

}  // namespace veldir::sites
