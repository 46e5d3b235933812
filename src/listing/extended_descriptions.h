#pragma once

#include <cstddef>

#include "files/record_file.h"
#include "files/text_writer.h"
#include "listing/records.h"

namespace veldir {

// A file's extended description: up to four lines kept in verbose.dat, reached through the
// entry's verboseIndex. Shown under the file's line, or, when the run leaves them out, only
// hinted at by "(v)" at the end of the line.

/// The extended-description lines an entry shows: the first count lines of record, read where
/// they lie in verbose.dat's buffer (good until its next read).
struct ExtendedLines {
  VerboseRecord record;
  std::size_t count = 0;
};

/// True when the file line ends with "(v)": extended descriptions are left out and the entry has
/// one. verbose.dat is not read: an index that leads to no record still earns the marker.
inline bool hasVerboseMarker(const FileEntryRecord& entry, bool showExtended) {
  return !showExtended && entry.verboseIndex != kNoVerbose;
}

/// The lines the entry shows under its file line: its record's lines up to the first empty one,
/// when extended descriptions are shown. A record that cannot be read (past the end of
/// verbose.dat, a negative index) gives no line and no message.
ExtendedLines readExtendedLines(RecordFile& verbose, const FileEntryRecord& entry,
                                bool showExtended);

/// Writes the lines as continuation lines: 26 blanks, a colon and the line's text. Checked.
void writeExtendedLines(TextWriter& list, const ExtendedLines& lines);

}  // namespace veldir
