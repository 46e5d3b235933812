#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "history/history_date.h"

namespace veldir {

// The history file's text form (docs/history.md): a first line naming the format and its
// version, one line an entry (four fields, tab-separated: the base's directory-file name, the
// file name, the date first listed, the date last listed), the entries of a base together, and a
// last line giving the count of entries, so that a file cut short at a line end is told from a
// whole one. Lines end in a line feed; a carriage return before it is read as part of the line
// end. A field holds only the printable ASCII bytes 32 to 126: a backslash is written "\\" and
// every other byte (0 to 31, 127 to 255, the tab among them) "\xHH", two upper-case hex digits.

/// The format's name and version, as its first line writes them: "veldir-history 1".
inline constexpr std::string_view kHistoryFormatName = "veldir-history";
inline constexpr int kHistoryFormatVersion = 1;
/// The first line of the current version.
inline constexpr std::string_view kHistoryHeader = "veldir-history 1";
/// The last line is this word, a blank and the count of entry lines.
inline constexpr std::string_view kHistoryEndWord = "end";
/// The longest line a history holds: every field escaped at its longest fits many times over.
inline constexpr std::size_t kLongestHistoryLine = 4096;
/// An entry not listed stays while at most this many days have passed since it was last listed.
inline constexpr int kHistoryKeepDays = 60;

/// One entry: which file of which base, and when it was first and last listed.
struct HistoryEntry {
  std::string baseKey;   ///< the base's directory-file name, as the board stores it
  std::string fileName;  ///< the entry's file name, as the board stores it
  HistoryDate firstListed;
  HistoryDate lastListed;
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

/// Whether two names are the same bytes, those of up to 16 bytes compared as two words that may
/// overlap: a history's lines cost several compares each, and a call to memcmp costs more.
inline bool sameBytes(std::string_view a, std::string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  if (size < 8 || size > 16) return a == b;
  std::uint64_t wordsA[2];
  std::uint64_t wordsB[2];
  std::memcpy(&wordsA[0], a.data(), 8);
  std::memcpy(&wordsB[0], b.data(), 8);
  std::memcpy(&wordsA[1], a.data() + size - 8, 8);
  std::memcpy(&wordsB[1], b.data() + size - 8, 8);
  return ((wordsA[0] ^ wordsB[0]) | (wordsA[1] ^ wordsB[1])) == 0;
}

/// The bytes of a name as a field: printable ASCII as itself, "\\", and "\xHH" for the rest.
std::string escapeHistoryField(std::string_view bytes);

/// escapeHistoryField, appended to out.
void appendHistoryField(std::string& out, std::string_view bytes);

/// The bytes a field stands for, appended to bytes; false on an escape that is not "\\" or
/// "\x" and two hex digits.
bool unescapeHistoryField(std::string_view field, std::string& bytes);

/// The entry as its line, without the line end.
std::string historyLineOf(const HistoryEntry& entry);

/// historyLineOf, appended to out.
void appendHistoryLine(std::string& out, const HistoryEntry& entry);

/// Reads an entry line (without its line end) into entry; none when it reads, or what is wrong
/// with it ("2 fields, not 4", "a byte that is not text (0x09)"...).
std::optional<std::string> parseHistoryLine(std::string_view line, HistoryEntry& entry);

/// An entry line's four fields where they stand in the line, the two names still escaped, and
/// its dates read: what the reader and the index take of a line without copying its names.
struct HistoryLineFields {
  std::string_view baseKey;   ///< escaped, as in the line
  std::string_view fileName;  ///< escaped, as in the line
  HistoryDate firstListed;
  HistoryDate lastListed;
  bool fileNameEscaped = false;  ///< whether the file name's field holds an escape
};

/// The entry a sound line's fields stand for, its names unescaped into entry.
void entryOfFields(const HistoryLineFields& fields, HistoryEntry& entry);

/// Reads an entry line (without its line end) in place, checking it as parseHistoryLine does:
/// none when it is sound (fields then holds its parts, pointing into line), or what is wrong.
std::optional<std::string> scanHistoryLine(std::string_view line, HistoryLineFields& fields);

/// scanHistoryLine for the lines of one reader, one after another: each date field is read by an
/// IsoDateReader of its own, since a history's lines mostly repeat their dates or their months.
class HistoryLineScanner {
 public:
  std::optional<std::string> scan(std::string_view line, HistoryLineFields& fields);

 private:
  IsoDateReader first_;
  IsoDateReader last_;
};

/// What is wrong with a first line; none for the current format and version.
std::optional<std::string> checkHistoryHeader(std::string_view line);

/// True when days have passed since lastListed that the 60 days no longer cover: an entry not
/// listed tonight then goes.
bool historyEntryExpired(HistoryDate lastListed, HistoryDate today);

}  // namespace veldir
