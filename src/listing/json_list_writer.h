#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "listing/list_writer.h"

namespace veldir {

/// The schema and version the document follows (docs/veldir-list.schema.json): a new version
/// whenever a key is added, removed or changes what it holds.
inline constexpr std::string_view kListSchema = "veldir-list/2";
/// The version a document without dates names: it holds exactly the keys of that version (the
/// one before the dates), so a script or a validator of it reads it as before.
inline constexpr std::string_view kListSchemaWithoutDates = "veldir-list/1";

/// The list as one JSON document in UTF-8, for scripts; one object, one entry a line:
///   {"schema": kListSchema, "listFile": the list file's name,
///    "title": the one given (only where given), "prefileLines": [...],
///    "generated": the local date and time the bases' listing began, ISO 8601 with its offset,
///    "board": {"dataPath", "columns": "bytes" or "lengthAndPoints"},
///    "caller": {"sl", "dsl", "age", "birthDate", "sex", "arFlags", "connectionSpeed"},
///    "extendedDescriptions": shown or not, "countedEntries": the counting pass's total,
///    "bases": [{"number", "name" (without colour codes), "codedName" (with them),
///               "nameColours": [{"text", "colour", "blink"}...], "noRatio",
///               "entries": [{"fileName", "sizeColumn" (as the list shows it), "sizeText" (it
///                            trimmed), "bytes", "length" (kilobytes), "points" (null where the
///                            list shows no such number), "flags": [names], "description",
///                            "extendedLeftOut", "extended": [lines], and where the entry
///                            has dates "firstListed", "lastListed" (YYYY-MM-DD)}...],
///               "entryCount"}...],
///    "entryCount": the entries of all the bases}
/// Every string is the board's bytes as glyphs (appendJsonText): valid whatever they hold.
/// "schema" is kListSchema where the writer is told that the entries have dates, else
/// kListSchemaWithoutDates.
class JsonListWriter : public ListWriter {
 public:
  /// title: the one given, if any (UTF-8 without control characters); dates: whether every
  /// entry will come with its dates.
  JsonListWriter(std::unique_ptr<TextWriter> file, std::string_view listFileName,
                 std::optional<std::string> title = std::nullopt,
                 ListDates dates = ListDates::kNone);

  int begin() override;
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
  /// "key": with a comma in front unless first.
  void key(std::string_view name, bool first = false);
  void string(std::string_view bytes);
  void number(std::int64_t value);
  void boolean(bool value);

  std::string listFileName_;
  std::optional<std::string> title_;
  ListDates dates_;
  std::string text_;          // the piece being put together, kept for its capacity
  bool firstInArray_ = true;  // no prefile line, or no base, written yet
  bool firstEntry_ = true;    // no entry of the current base written yet
  bool inBases_ = false;
  bool byteSizes_ = false;
  std::int64_t listedTotal_ = 0;
};

}  // namespace veldir
