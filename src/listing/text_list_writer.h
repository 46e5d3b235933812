#pragma once

#include "listing/list_writer.h"

namespace veldir {

/// The list as the board's own text: the lines of listing_format and extended_descriptions,
/// each ended by carriage return and line feed. Over a TextWriter of LineBytes::kAsGiven it is
/// the code page 437 list; over one of kUtf8Glyphs, the same lines in UTF-8.
class TextListWriter : public ListWriter {
 public:
  using ListWriter::ListWriter;
  /// Writes into file in the given column form, until beginBases takes the run's.
  TextListWriter(TextWriter& file, bool byteSizes) : ListWriter(file), byteSizes_(byteSizes) {}

  void beginBases(const Run& run, std::int32_t total, ListContents contents) override;
  void baseHeading(const FileBaseRecord& base, std::int64_t number) override;
  void fileEntry(const FileEntryRecord& entry, bool marked, const ExtendedLines& extended,
                 const EntryDates* dates) override;
  void endBase(std::int32_t) override {}

 protected:
  int writePrefileLine(std::string_view line) override { return file().writeLine(line); }

 private:
  bool byteSizes_ = false;
};

}  // namespace veldir
