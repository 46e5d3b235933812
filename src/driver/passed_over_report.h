#pragma once

#include <string>
#include <vector>

#include "listing/passed_over.h"

namespace veldir {

/// The lines that name the visible bases a run passed over, for standard error once the run is
/// over: one for each base (its number and name as the progress row shows them, its directory
/// file's name as formed, and why it did not open), then one that points at veldir-explain.
/// None when no base was passed over. The board's bytes stand as they are, for the caller to
/// show as glyphs.
std::vector<std::string> passedOverLines(const PassedOverBases& passedOver);

}  // namespace veldir
