#pragma once

#include <cstddef>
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
