#include "listing/file_entry.h"

#include "listing/extended_descriptions.h"
#include "listing/listing_format.h"

namespace veldir {

void writeFileEntry(const EntryWriting& how, const FileEntryRecord& entry) {
  writeFileLine(how.list, entry, how.byteSizes, hasVerboseMarker(entry, how.showExtended));
  writeExtendedDescription(how.list, how.verbose, entry, how.showExtended);
}

}  // namespace veldir
