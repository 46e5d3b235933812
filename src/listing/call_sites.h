#pragma once

#include <cstdint>

#include "console/run_end.h"

namespace veldir::sites {

// The fixed identifiers of the listing engine's checked file operations, shown in the runtime
// failure report. Every checked call in the listing has its own offset, so a report names the
// one operation that failed.

inline constexpr std::uint16_t kListingSegment = 0x0002;

// The walk over uploads.dat.
inline constexpr CallSite kBaseRead{kListingSegment, 0x0110};
inline constexpr CallSite kBaseCount{kListingSegment, 0x0118};

// A base's directory file.
inline constexpr CallSite kHeaderRead{kListingSegment, 0x0210};
inline constexpr CallSite kDirectoryCount{kListingSegment, 0x0218};
inline constexpr CallSite kEntryRead{kListingSegment, 0x0220};
inline constexpr CallSite kCountingClose{kListingSegment, 0x0228};
inline constexpr CallSite kListingClose{kListingSegment, 0x0230};

// Lines written to the list file.
inline constexpr CallSite kHeadingBlank1{kListingSegment, 0x0310};
inline constexpr CallSite kHeadingBlank2{kListingSegment, 0x0314};
inline constexpr CallSite kHeadingName{kListingSegment, 0x0318};
inline constexpr CallSite kHeadingUnderline{kListingSegment, 0x031C};
inline constexpr CallSite kHeadingColumns{kListingSegment, 0x0320};
inline constexpr CallSite kHeadingDashes{kListingSegment, 0x0324};
inline constexpr CallSite kFileLine{kListingSegment, 0x0330};
inline constexpr CallSite kExtendedLine{kListingSegment, 0x0340};

// The closes at the end of the scan.
inline constexpr CallSite kUploadsClose{kListingSegment, 0x0410};
inline constexpr CallSite kVerboseClose{kListingSegment, 0x0418};
inline constexpr CallSite kListFileClose{kListingSegment, 0x0420};

}  // namespace veldir::sites
