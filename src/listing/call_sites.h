#pragma once

#include <cstdint>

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
inline constexpr CallSite kListingClose{kListingSegment, 0x0030};
inline constexpr CallSite kCountingOpen{kListingSegment, 0x0034};
inline constexpr CallSite kListingOpen{kListingSegment, 0x0038};

// Lines written to the list file.
inline constexpr CallSite kHeadingBlank1{kListingSegment, 0x0040};
inline constexpr CallSite kHeadingBlank2{kListingSegment, 0x0044};
inline constexpr CallSite kHeadingName{kListingSegment, 0x0048};
inline constexpr CallSite kHeadingUnderline{kListingSegment, 0x004C};
inline constexpr CallSite kHeadingColumns{kListingSegment, 0x0050};
inline constexpr CallSite kHeadingDashes{kListingSegment, 0x0054};
inline constexpr CallSite kFileLine{kListingSegment, 0x0058};
inline constexpr CallSite kExtendedLine{kListingSegment, 0x005C};

// The list's other forms, a web page or a JSON document: what each step of the scan writes.
inline constexpr CallSite kFormBases{kListingSegment, 0x0070};
inline constexpr CallSite kFormHeading{kListingSegment, 0x0074};
inline constexpr CallSite kFormEntry{kListingSegment, 0x0078};
inline constexpr CallSite kFormBaseEnd{kListingSegment, 0x007C};

// The closes at the end of the scan.
inline constexpr CallSite kUploadsClose{kListingSegment, 0x0060};
inline constexpr CallSite kVerboseClose{kListingSegment, 0x0064};
inline constexpr CallSite kListFileClose{kListingSegment, 0x0068};

// The opens at the start of the scan, where they fail for a reason of the system.
inline constexpr CallSite kUploadsOpen{kListingSegment, 0x0070};
inline constexpr CallSite kVerboseOpen{kListingSegment, 0x0074};

}  // namespace veldir::sites
