#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "files/text_writer.h"
#include "listing/entry_dates.h"
#include "listing/extended_descriptions.h"
#include "listing/list_contents.h"
#include "listing/records.h"
#include "listing/run.h"

namespace veldir {

/// The list file as start-up and the scan fill it, in the form the command line chose: the
/// board's own text or the same in UTF-8 (TextListWriter), a web page (HtmlListWriter), a JSON
/// document (JsonListWriter). Each streams what it is given to the file and holds nothing but
/// what one entry needs (the page, besides, its contents: one small record a base). Abstract so
/// that start-up and the scan write every form the same way, in the same order, with the same
/// checks.
class ListWriter {
 public:
  /// Writes into file, which it owns: a list that is not closed is discarded as TextWriter
  /// discards it.
  explicit ListWriter(std::unique_ptr<TextWriter> file) : owned_(std::move(file)), file_(*owned_) {}
  /// Writes into file, which the caller keeps alive.
  explicit ListWriter(TextWriter& file) : file_(file) {}
  virtual ~ListWriter() = default;
  ListWriter(const ListWriter&) = delete;
  ListWriter& operator=(const ListWriter&) = delete;

  /// What comes before the prefiles (the page's head); 0 or the failure code.
  virtual int begin() { return 0; }
  /// One line of a prefile; 0 or the failure code.
  int prefileLine(std::string_view line) {
    prefileWritten_ = true;
    return writePrefileLine(line);
  }
  /// At the end of start-up: writes out what the prefiles put in the list, so that a list file
  /// that cannot be written is reported there. Without a prefile line nothing goes out yet (a
  /// page's head waits in the buffer), so every form fails where the text list does. 0 or the
  /// failure code.
  int flush() { return prefileWritten_ ? file_.flush() : 0; }
  /// True when beginBases needs the contents: the counting pass keeps them only then.
  virtual bool wantsContents() const { return false; }
  /// After the counting pass, before the first base: the run as start-up settled it, the
  /// total the counting pass found, and the contents (empty unless wanted). Writes are checked.
  virtual void beginBases(const Run& run, std::int32_t total, ListContents contents) = 0;
  /// The heading of the base numbered number, before its first entry. Checked.
  virtual void baseHeading(const FileBaseRecord& base, std::int64_t number) = 0;
  /// One entry of that base: its line, ended by "(v)" when marked, and its extended lines;
  /// dates: when it was first and last listed, null for a run that keeps no history. Checked.
  virtual void fileEntry(const FileEntryRecord& entry, bool marked, const ExtendedLines& extended,
                         const EntryDates* dates) = 0;
  /// After the base's last entry, listed entries written for it. Checked.
  virtual void endBase(std::int32_t listed) = 0;
  /// Writes what follows the last base and closes the file; 0 or the failure code (a list
  /// whose end did not all go out is discarded).
  int close();

 protected:
  /// Writes one line of a prefile in the form; 0 or the failure code.
  virtual int writePrefileLine(std::string_view line) = 0;
  /// What follows the last base (the page's end); 0 or the failure code.
  virtual int finish() { return 0; }
  TextWriter& file() { return file_; }

 private:
  std::unique_ptr<TextWriter> owned_;
  TextWriter& file_;
  bool prefileWritten_ = false;
};

}  // namespace veldir
