#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "listing/list_writer.h"

namespace veldir {

/// The list as one self-contained web page (HTML5 in UTF-8, its style inline, no script,
/// nothing fetched), written as XML-compatible HTML so that a strict parser of either reads it:
/// its title (the one given, else the list file's name) as its title and heading, the prefiles'
/// lines as preformatted text, the contents (each listed base with its entry count, and the total),
/// then a section a base: its name in the colours its codes give (colouredParts), " <No-Ratio>"
/// where it has the flag, and a table of its entries, a row of three cells each: the file name, the
/// size column as the list shows it, and the description, followed by <abbr>(v)</abbr> or by a span
/// for each extended line. Every board byte is its glyph, escaped (appendHtmlText). An entry that
/// comes with dates and is new by them (isNewEntry) has the class "new" on its row and a
/// <mark>new</mark> at the start of its description; a page told that its entries have dates
/// styles the mark and says in its legend what it means.
///
/// The contents come from the counting pass. Should a directory file change before the listing
/// pass reads it, the sections show what that pass read: a base's count line then says what the
/// contents counted, and the page ends with a note that the contents are from before.
class HtmlListWriter : public ListWriter {
 public:
  /// listFileName: the list file's name as typed (its first 255 bytes are shown), the title
  /// where none is given; title: the one given (UTF-8 without control characters); dates:
  /// whether every entry will come with its dates.
  HtmlListWriter(std::unique_ptr<TextWriter> file, std::string_view listFileName,
                 std::optional<std::string> title = std::nullopt,
                 ListDates dates = ListDates::kNone);

  int begin() override;
  bool wantsContents() const override { return true; }
  void beginBases(const Run& run, std::int32_t total, ListContents contents) override;
  void baseHeading(const FileBaseRecord& base, std::int64_t number) override;
  void fileEntry(const FileEntryRecord& entry, bool marked, const ExtendedLines& extended,
                 const EntryDates* dates) override;
  void endBase(std::int32_t listed) override;

 protected:
  int writePrefileLine(std::string_view line) override;
  int finish() override;

 private:
  /// Writes text_ out and empties it; 0 or the failure code.
  int writeOut();
  void writeContents();
  /// Appends the page's title as page text.
  void appendTitle();
  /// What the contents said of the base numbered number: its count, or -1 when they did not
  /// name it. Notes every difference from what was listed.
  std::int64_t countedFor(std::int64_t number, std::int32_t listed);
  /// The entries the contents counted for the base numbered number (1 where they did not name
  /// it), without moving along them.
  std::int64_t expectedRows(std::int64_t number) const;

  std::string listFileName_;
  std::optional<std::string> title_;
  ListDates dates_;
  std::string text_;  // the piece being put together, kept for its capacity
  bool inPrefiles_ = false;
  bool inBases_ = false;
  bool byteSizes_ = false;
  ListContents contents_;
  std::size_t nextInContents_ = 0;
  std::int64_t currentBase_ = 0;
  std::int64_t listedTotal_ = 0;
  bool contentsDiffer_ = false;
};

}  // namespace veldir
