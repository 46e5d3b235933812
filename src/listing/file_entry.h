#pragma once

#include "console/record_file.h"
#include "console/text_writer.h"
#include "listing/records.h"

namespace veldir {

/// What writing an entry needs besides the entry: where lines go and how they look, fixed for
/// the whole listing pass.
struct EntryWriting {
  TextWriter& list;
  RecordFile& verbose;
  bool byteSizes = false;
  bool showExtended = true;
};

/// Writes the entry's file line (with the "(v)" marker when due), then its extended
/// description lines. Writes are checked.
void writeFileEntry(const EntryWriting& how, const FileEntryRecord& entry);

}  // namespace veldir
