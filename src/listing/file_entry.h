#pragma once

#include "files/record_file.h"
#include "listing/list_writer.h"
#include "listing/records.h"

namespace veldir {

/// What writing an entry needs besides the entry: where it goes (the list in its form) and
/// where its extended description is read, fixed for the whole writing pass.
struct EntryWriting {
  ListWriter& list;
  RecordFile& verbose;
  bool showExtended = true;
};

/// Writes the entry: its file line (with the "(v)" marker when due) and the extended
/// description lines read for it from verbose.dat; dates: when it was first and last listed,
/// null for a run that keeps no history. Writes are checked.
void writeFileEntry(const EntryWriting& how, const FileEntryRecord& entry,
                    const EntryDates* dates = nullptr);

}  // namespace veldir
