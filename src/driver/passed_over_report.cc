/*
 * Turns the record of passed-over bases into lines of text, one for each base in the order the
 * record holds them, and closes with a count.
 */
#include "driver/passed_over_report.h"

#include <string_view>

namespace veldir {

namespace {

// The switch has no default, so a compiler can warn when a new reason lacks its text. kUnreachable
// leaves the switch and takes the final return, which also covers a value outside the enumeration.
std::string_view reasonText(PassOverReason reason) {
  switch (reason) {
    case PassOverReason::kMissing:
      return "is missing";
    case PassOverReason::kNotRegularFile:
      return "is not a regular file";
    case PassOverReason::kMayNotBeRead:
      return "may not be read";
    case PassOverReason::kMayNotBeWritten:
      return "may not be written (VELDIR_READ_ONLY=1 lets veldir read it)";
    case PassOverReason::kNotAllowed:
      return "may not be read or written";
    case PassOverReason::kInUse:
      return "is in use by another program";
    case PassOverReason::kUnreachable:
      break;
  }
  return "cannot be reached (its name is too long, or its links loop)";
}

}  // namespace

std::vector<std::string> passedOverLines(const PassedOverBases& passedOver) {
  std::vector<std::string> lines;
  // Without this return the closing line would still be added, as "0 bases passed over".
  if (passedOver.empty()) return lines;
  for (const auto& [number, base] : passedOver.bases()) {
    lines.push_back("veldir: base #" + std::to_string(number) + " \"" + base.name +
                    "\" passed over: \"" + base.directoryName + "\" " +
                    std::string(reasonText(base.reason)));
  }
  const std::size_t count = passedOver.bases().size();
  // Kept within 80 columns, however many bases there are.
  lines.push_back("veldir: " + std::to_string(count) + (count == 1 ? " base" : " bases") +
                  " passed over; veldir-explain with the same arguments tells why");
  return lines;
}

}  // namespace veldir
