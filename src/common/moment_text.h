#pragma once

#include <string>

#include "platform/clock.h"

namespace veldir {

/// The moment in ISO 8601's extended form, local time with its offset from universal time, to
/// the second: "2027-01-04T07:52:18+01:00" ("+00:00" at universal time, never "Z", so that a
/// reader always finds the offset in one form). Hundredths are left out.
std::string isoDateTime(const LocalMoment& moment);

}  // namespace veldir
