#include "listing/extended_descriptions.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "console/run_end.h"
#include "listing/call_sites.h"

namespace veldir {

namespace {
constexpr std::string_view kContinuation = "                          :";
static_assert(kContinuation.size() == 27);
}  // namespace

void appendVerboseMarker(LineText& line, const FileEntryRecord& entry, bool showExtended) {
  if (!showExtended && entry.verboseIndex != kNoVerbose) line.append("(v)");
}

void writeExtendedDescription(TextWriter& list, RecordFile& verbose, const FileEntryRecord& entry,
                              bool showExtended) {
  if (!showExtended || entry.verboseIndex == kNoVerbose) return;
  std::array<std::uint8_t, kVerboseRecordSize> bytes{};
  // A failed read is not an error here: a record that is not there has no lines to show.
  if (verbose.readRecord(entry.verboseIndex, bytes.data()) != 0) return;
  const VerboseRecord record = decodeVerboseRecord(bytes);
  LineText line;
  for (const auto& text : record.lines) {
    if (text.empty()) return;
    line.assign(kContinuation);
    line.append(text.view());
    checkFileOperation(list.writeLine(line.view()), sites::kExtendedLine);
  }
}

}  // namespace veldir
