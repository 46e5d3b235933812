#include "listing/file_entry.h"

#include "listing/extended_descriptions.h"

namespace veldir {

void writeFileEntry(const EntryWriting& how, const FileEntryRecord& entry) {
  how.list.fileEntry(entry, hasVerboseMarker(entry, how.showExtended),
                     readExtendedLines(how.verbose, entry, how.showExtended), nullptr);
}

}  // namespace veldir
