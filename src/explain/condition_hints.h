#pragma once

#include <string>
#include <vector>

#include "base/short_string.h"
#include "explain/access_trace.h"

namespace veldir {

/// What the evaluator makes of the parts of an access condition that may not read as their
/// writer meant: a "(" never closed or a ")" with no "(" to close, and blanks where they change
/// the reading (between a letter and its number, as a letter's one character, between "!" and
/// its letter, beside "|"). trace is the condition's evaluation, for the groups as they were
/// reduced. None for a condition without such a part; a hint is given only where it is exact.
std::vector<std::string> conditionHints(const Text& condition, const AccessTrace& trace);

}  // namespace veldir
