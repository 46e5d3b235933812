#include "listing/extended_descriptions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/run_end.h"
#include "listing/call_sites.h"

namespace veldir {

namespace {
constexpr std::string_view kContinuation = "                          :";
static_assert(kContinuation.size() == 27);
}  // namespace

ExtendedLines readExtendedLines(RecordFile& verbose, const FileEntryRecord& entry,
                                bool showExtended) {
  ExtendedLines lines;
  if (!showExtended || entry.verboseIndex == kNoVerbose) return lines;
  const std::uint8_t* bytes = nullptr;  // decoded where it lies in the buffer
  // A failed read is not an error here: a record that is not there has no lines to show.
  if (verbose.viewRecord(entry.verboseIndex, bytes) != 0) return lines;
  lines.record = decodeVerboseRecord(VerboseBytes(bytes, kVerboseRecordSize));
  while (lines.count < VerboseRecord::kLines && !lines.record.line(lines.count).empty()) {
    ++lines.count;
  }
  return lines;
}

void writeExtendedLines(TextWriter& list, const ExtendedLines& lines) {
  // Each line is put together in the list's buffer, its text copied at the whole capacity (a
  // copy of fixed size) and counted at its length; 27 + 50 characters at most, never cut.
  constexpr std::size_t kRoom = kContinuation.size() + VerboseRecord::kLineCapacity;
  if (lines.count == 0) return;
  if (list.writesBytesAsGiven()) {
    // The code page's bytes as they are: every line in one reserve and one commit, the bytes
    // those of a commitLine each.
    char* out = list.reserve(lines.count * (kRoom + 2));
    for (std::size_t i = 0; i < lines.count; ++i) {
      std::memcpy(out, kContinuation.data(), kContinuation.size());
      out += kContinuation.size();
      std::memcpy(out, lines.record.lineField(i), VerboseRecord::kLineCapacity);
      out += lines.record.line(i).size();
      *out++ = '\r';
      *out++ = '\n';
    }
    checkFileOperation(list.commit(out), sites::kExtendedLine);
    return;
  }
  for (std::size_t i = 0; i < lines.count; ++i) {
    char* out = std::copy(kContinuation.begin(), kContinuation.end(), list.reserveLine(kRoom));
    std::memcpy(out, lines.record.lineField(i), VerboseRecord::kLineCapacity);
    checkFileOperation(list.commitLine(out + lines.record.line(i).size()), sites::kExtendedLine);
  }
}

}  // namespace veldir
