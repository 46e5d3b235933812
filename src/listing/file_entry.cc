/*
 * Gathers what one entry shows and hands it to the list's writer.
 */
#include "listing/file_entry.h"

#include "listing/extended_descriptions.h"

namespace veldir {

void writeFileEntry(const EntryWriting& how, const FileEntryRecord& entry,
                    const EntryDates* dates) {
  // Marker or lines, never both: showExtended false rules out the lines, true the marker.
  how.list.fileEntry(entry, hasVerboseMarker(entry, how.showExtended),
                     readExtendedLines(how.verbose, entry, how.showExtended), dates);
}

}  // namespace veldir
