#include "explain/reference_summary.h"

#include "common/access.h"

namespace veldir {

ReferenceSummary summarizeReferenceUser(const Run& run) {
  const UserRecord& user = run.referenceUser;
  ReferenceSummary summary;
  summary.sl = user.sl;
  summary.dsl = user.dsl;
  summary.age = userAge(user, run.platform.clock);
  summary.sex = std::string(1, static_cast<char>(user.sex));
  for (unsigned char c = '@'; c <= '_'; ++c) {
    if (user.hasArFlag(c)) summary.arFlags += static_cast<char>(c);
  }
  return summary;
}

}  // namespace veldir
