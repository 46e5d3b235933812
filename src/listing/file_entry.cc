#include "listing/file_entry.h"

#include "console/run_end.h"
#include "listing/call_sites.h"
#include "listing/extended_descriptions.h"
#include "listing/listing_format.h"

namespace veldir {

void writeFileEntry(const EntryWriting& how, const FileEntryRecord& entry) {
  LineText line = fileLineText(entry, how.byteSizes);
  appendVerboseMarker(line, entry, how.showExtended);
  checkFileOperation(how.list.writeLine(line.view()), sites::kFileLine);
  writeExtendedDescription(how.list, how.verbose, entry, how.showExtended);
}

}  // namespace veldir
