#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listing/run.h"

namespace veldir {

/// The reference user as the access tests see it, for the head of a report.
struct ReferenceSummary {
  int sl = 0;
  int dsl = 0;
  /// The age the "A" test compares.
  int age = 0;
  /// The stored sex byte.
  std::string sex;
  /// The AR flags held, in code order ("@" to "_").
  std::string arFlags;
  /// The options given that veldir accepts and ignores (-u, -n, -r), as typed, every byte
  /// outside printable ASCII shown as "?".
  std::vector<std::string> ignoredOptions;
};

ReferenceSummary summarizeReferenceUser(const Run& run,
                                        const std::vector<std::string>& ignoredOptions);

}  // namespace veldir
