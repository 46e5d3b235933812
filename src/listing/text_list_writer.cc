/*
 * Writes each base heading and file entry straight to the list as text lines, in the column form
 * beginBases takes from the run's status; anything written earlier uses the constructor's form.
 */
#include "listing/text_list_writer.h"

#include "listing/listing_format.h"

namespace veldir {

void TextListWriter::beginBases(const Run& run, std::int32_t, ListContents) {
  byteSizes_ = useByteSizes(run.status);
}

void TextListWriter::baseHeading(const FileBaseRecord& base, std::int64_t) {
  writeBaseHeading(file(), base, byteSizes_);
}

void TextListWriter::fileEntry(const FileEntryRecord& entry, bool marked,
                               const ExtendedLines& extended,
                               const EntryDates* /*dates*/) {
  writeFileLine(file(), entry, byteSizes_, marked);
  writeExtendedLines(file(), extended);
}

}  // namespace veldir
