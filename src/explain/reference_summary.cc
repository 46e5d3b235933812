/*
 * Gathers the run's reference user into one plain summary, with the age worked out by the run's
 * clock.
 */
#include "explain/reference_summary.h"

#include "common/access.h"

namespace veldir {

ReferenceSummary summarizeReferenceUser(const Run& run,
                                        const std::vector<std::string>& ignoredOptions) {
  const UserRecord& user = run.referenceUser;
  ReferenceSummary summary;
  summary.sl = user.sl;
  summary.dsl = user.dsl;
  summary.age = userAge(user, run.platform.clock);
  summary.sex = std::string(1, static_cast<char>(user.sex));
  for (unsigned char c = '@'; c <= '_'; ++c) {
    if (user.hasArFlag(c)) summary.arFlags += static_cast<char>(c);
  }
  for (std::string option : ignoredOptions) {
    for (char& c : option) {
      // Where char is signed, bytes from 0x80 up are negative and meet the first test; where
      // unsigned, the second.
      if (c < 0x20 || c > 0x7E) c = '?';
    }
    summary.ignoredOptions.push_back(option);
  }
  return summary;
}

}  // namespace veldir
