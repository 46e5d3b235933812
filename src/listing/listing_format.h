#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "files/text_writer.h"
#include "listing/records.h"
#include "listing/run.h"

namespace veldir {

// The lines of the list file: a heading block per base and one line per file. Two column forms
// exist, chosen once for the run: the byte form (size in bytes) and the length-and-points form
// (size in kilobytes and the file's point value).

/// The text without its colour codes: byte 3 is dropped with the byte after it (a byte 3 in
/// the last position alone); byte 2 and "^" are ordinary characters here.
LineText stripColourCodes(std::string_view text);

/// True when the byte form is in use: the size column switch on and the points column off.
bool useByteSizes(const StatusRecord& status);

/// Writes a base's heading block: two empty lines, the stripped name (and " <No-Ratio>"), its
/// underline, and the two column-heading lines of the chosen form. Writes are checked.
void writeBaseHeading(TextWriter& list, const FileBaseRecord& base, bool byteSizes);

/// A file's size as the list shows it where no flag word stands in for it: in bytes in the byte
/// form for a file without points, otherwise its length in kilobytes and its points. The one
/// place this choice is made, for the text list's size column and the JSON list's sizes.
struct ShownSize {
  bool inBytes = false;
  /// The blocks of 128 bytes times 128, where inBytes.
  std::int32_t bytes = 0;
  /// The blocks divided by 8 (whole kilobytes) and the points, where not.
  std::int32_t kilobytes = 0;
  std::int32_t points = 0;
};

inline ShownSize shownSize(const FileEntryRecord& entry, bool byteSizes) {
  if (byteSizes && entry.filePoints == 0) return {true, std::int32_t{entry.blocks} * 128, 0, 0};
  return {false, 0, entry.blocks / 8, entry.filePoints};
}

/// The 7-character size column: a flag word (Offline, ResLatr, Unvalid, in that order of
/// precedence), the size in bytes (byte form, no points), or length and points.
ShortString<7> sizeColumn(const FileEntryRecord& entry, bool byteSizes);

/// The most board bytes one entry gives a list as text: its name, its size column, its
/// description and its extended lines (the web page's and the JSON list's room for a row).
inline constexpr std::size_t kMostEntryTextBytes =
    decltype(FileEntryRecord::fileName)::kCapacity + decltype(sizeColumn({}, false))::kCapacity +
    decltype(FileEntryRecord::description)::kCapacity +
    VerboseRecord::kLines * VerboseRecord::kLineCapacity;

/// Writes the file line: a blank, the file name, a blank, the size column, a blank, the
/// description, then "(v)" when marked (the extended-description marker). At most 85
/// characters, so never cut as a LineText would cut it. The write is checked.
void writeFileLine(TextWriter& list, const FileEntryRecord& entry, bool byteSizes, bool marked);

}  // namespace veldir
