#include "common/access_verdicts.h"

#include "base/short_string.h"

namespace veldir {

bool readsTheClock(std::string_view condition) {
  // The tests that read it: age (from the birth date and today), hour, time left, day of the
  // week, minutes since midnight.
  return condition.find_first_of("AHTWYahtwy") != std::string_view::npos;
}

bool AccessVerdicts::holds(std::string_view condition) {
  if (readsTheClock(condition))
    return evaluateAccess(user_, userNumber_, Text(condition), context_);
  if (const auto kept = kept_.find(condition); kept != kept_.end()) return kept->second;
  const bool verdict = evaluateAccess(user_, userNumber_, Text(condition), context_);
  if (kept_.size() < kMostKept) kept_.emplace(condition, verdict);
  return verdict;
}

}  // namespace veldir
