#include "history/history_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace veldir {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isTextByte(unsigned char byte) {
  return byte >= 32 && byte <= 126;
}

std::string byteText(unsigned char byte) {
  std::string text = "0x";
  text += kHexDigits[byte >> 4];
  text += kHexDigits[byte & 15];
  return text;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

/// The high bit of a byte of the result is set where a byte of word is below 32 or above 126,
/// and where one below it is (a borrow or a carry only comes from such a byte): a test of
/// eight bytes at once that some are not text.
constexpr std::uint64_t notTextBits(std::uint64_t word) {
  return (((word - kEveryByte * 32) & ~word) | (word + kEveryByte) | word) & kHighBits;
}

/// The same for the bytes that are a backslash.
constexpr std::uint64_t backslashBits(std::uint64_t word) {
  const std::uint64_t equal = word ^ (kEveryByte * '\\');
  return (equal - kEveryByte) & ~equal & kHighBits;
}

/// Eight bytes of a field from at, as one word.
std::uint64_t wordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

std::string escapeHistoryField(std::string_view bytes) {
  std::string field;
  appendHistoryField(field, bytes);
  return field;
}

void appendHistoryField(std::string& out, std::string_view bytes) {
  if (bytes.size() >= 8) {
    // Most names need no escape: eight bytes at a time tell so.
    std::uint64_t escaped = 0;
    for (std::size_t at = 0;; at += 8) {
      const std::uint64_t word = wordAt(bytes.data() + std::min(at, bytes.size() - 8));
      escaped |= notTextBits(word) | backslashBits(word);
      if (at + 8 >= bytes.size()) break;
    }
    if (escaped == 0) {
      out.append(bytes);
      return;
    }
  }
  std::size_t start = 0;  // the start of the bytes not yet appended, which need no escape
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (isTextByte(byte) && byte != '\\') continue;
    out.append(bytes, start, i - start);
    start = i + 1;
    if (byte == '\\') {
      out += "\\\\";
    } else {
      const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
      out.append(escape, sizeof escape);
    }
  }
  out.append(bytes, start);
}

bool unescapeHistoryField(std::string_view field, std::string& bytes) {
  std::size_t i = 0;
  while (true) {
    const std::size_t slash = field.find('\\', i);
    bytes.append(field.substr(i, slash == std::string_view::npos ? slash : slash - i));
    if (slash == std::string_view::npos) return true;
    i = slash;
    if (i + 1 < field.size() && field[i + 1] == '\\') {
      bytes += '\\';
      i += 2;
    } else if (i + 3 < field.size() && field[i + 1] == 'x' && hexValue(field[i + 2]) >= 0 &&
               hexValue(field[i + 3]) >= 0) {
      bytes += static_cast<char>(hexValue(field[i + 2]) * 16 + hexValue(field[i + 3]));
      i += 4;
    } else {
      return false;
    }
  }
}

std::string historyLineOf(const HistoryEntry& entry) {
  std::string line;
  appendHistoryLine(line, entry);
  return line;
}

void appendHistoryLine(std::string& out, const HistoryEntry& entry) {
  appendHistoryField(out, entry.baseKey);
  out += '\t';
  appendHistoryField(out, entry.fileName);
  out += '\t';
  appendIsoDate(out, entry.firstListed);
  out += '\t';
  appendIsoDate(out, entry.lastListed);
}

namespace {

/// What is wrong with an entry line, told in the order a reader meets it: a byte, the fields'
/// count, an escape, a date, the dates' order. The slow half of scanHistoryLine, for a line that
/// its quick look found at fault.
std::string problemOf(std::string_view line) {
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && !isTextByte(byte)) return "a byte that is not text (" + byteText(byte) + ")";
  }
  std::array<std::string_view, 4> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    const std::string_view field =
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (count < fields.size()) fields[count] = field;
    ++count;
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != fields.size()) {
    return std::to_string(count) + (count == 1 ? " field" : " fields") + ", not 4";
  }
  std::string bytes;
  if (!unescapeHistoryField(fields[0], bytes) || !unescapeHistoryField(fields[1], bytes)) {
    return "a backslash that is not \"\\\\\" or \"\\x\" and two hex digits";
  }
  const auto first = parseIsoDate(fields[2]);
  const auto last = parseIsoDate(fields[3]);
  if (!first || !last) return "a date that is not YYYY-MM-DD";
  return "last listed before first listed";
}

/// True when every escape of a field is "\\" or "\x" and two hex digits.
bool escapesSound(std::string_view field) {
  for (std::size_t i = field.find('\\'); i != std::string_view::npos; i = field.find('\\', i)) {
    if (i + 1 < field.size() && field[i + 1] == '\\') {
      i += 2;
    } else if (i + 3 < field.size() && field[i + 1] == 'x' && hexValue(field[i + 2]) >= 0 &&
               hexValue(field[i + 3]) >= 0) {
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

/// A date field's date, read by reader where there is one.
bool readDate(std::string_view text, IsoDateReader* reader, HistoryDate& date) {
  return reader != nullptr ? reader->read(text, date) : readIsoDate(text, date);
}

/// Whether a name's field holds only text bytes, and whether a backslash among them; eight
/// bytes at a time (the last eight overlapping those before), where the field has eight.
bool namesText(std::string_view field, bool& backslash) {
  const char* bytes = field.data();
  const std::size_t size = field.size();
  if (size < 8) {
    bool bad = false;
    bool slash = false;
    for (char c : field) {
      const auto byte = static_cast<unsigned char>(c);
      bad |= byte < 32 || byte > 126;
      slash |= byte == '\\';
    }
    backslash = slash;
    return !bad;
  }
  std::uint64_t bad = 0;
  std::uint64_t slash = 0;
  for (std::size_t at = 0;; at += 8) {
    const std::uint64_t word = wordAt(bytes + std::min(at, size - 8));
    bad |= notTextBits(word);
    slash |= backslashBits(word);
    if (at + 8 >= size) break;
  }
  backslash = slash != 0;
  return bad == 0;
}

/// The quick look at a sound line, where its dates stand at its end as written ("\tYYYY-MM-DD"
/// twice): the names' bytes checked in one pass, their one tab found, the escapes and dates
/// checked (every sound line has its dates there, since a date is ten bytes). False for any
/// fault, which problemOf then tells. The dates are read by the readers given, where there are.
bool quickScan(std::string_view line, HistoryLineFields& fields,
               IsoDateReader* firstReader, IsoDateReader* lastReader) {
  constexpr std::size_t kDateBytes = 10;
  constexpr std::size_t kDatesBytes = 2 * (kDateBytes + 1);
  const std::size_t size = line.size();
  if (size < kDatesBytes + 1 || line[size - kDatesBytes] != '\t' ||
      line[size - kDateBytes - 1] != '\t') {
    return false;
  }
  const std::string_view names = line.substr(0, size - kDatesBytes);
  const std::size_t tab = names.find('\t');
  if (tab == std::string_view::npos) return false;
  const std::string_view baseKey = names.substr(0, tab);
  const std::string_view fileName = names.substr(tab + 1);
  bool keyEscaped = false;
  bool nameEscaped = false;
  // A tab in the file name's field is a fifth field; in the key's it cannot be (the first).
  if (!namesText(baseKey, keyEscaped) || !namesText(fileName, nameEscaped)) return false;
  if ((keyEscaped && !escapesSound(baseKey)) || (nameEscaped && !escapesSound(fileName))) {
    return false;
  }
  HistoryDate first;
  HistoryDate last;
  if (!readDate(line.substr(size - kDatesBytes + 1, kDateBytes), firstReader, first) ||
      !readDate(line.substr(size - kDateBytes), lastReader, last) || last < first) {
    return false;
  }
  // Member by member: a whole new struct is built on the stack and copied, which costs more
  // than the rest of the look.
  fields.baseKey = baseKey;
  fields.fileName = fileName;
  fields.firstListed = first;
  fields.lastListed = last;
  fields.fileNameEscaped = nameEscaped;
  return true;
}

}  // namespace

std::optional<std::string> scanHistoryLine(std::string_view line, HistoryLineFields& fields) {
  if (quickScan(line, fields, nullptr, nullptr)) return std::nullopt;
  return problemOf(line);
}

std::optional<std::string> HistoryLineScanner::scan(std::string_view line,
                                                    HistoryLineFields& fields) {
  if (quickScan(line, fields, &first_, &last_)) return std::nullopt;
  return problemOf(line);
}

void entryOfFields(const HistoryLineFields& fields, HistoryEntry& entry) {
  entry.baseKey.clear();
  entry.fileName.clear();
  unescapeHistoryField(fields.baseKey, entry.baseKey);
  unescapeHistoryField(fields.fileName, entry.fileName);
  entry.firstListed = fields.firstListed;
  entry.lastListed = fields.lastListed;
}

std::optional<std::string> parseHistoryLine(std::string_view line, HistoryEntry& entry) {
  HistoryLineFields fields;
  if (auto problem = scanHistoryLine(line, fields)) return problem;
  entryOfFields(fields, entry);
  return std::nullopt;
}

std::optional<std::string> checkHistoryHeader(std::string_view line) {
  if (line == kHistoryHeader) return std::nullopt;
  const std::string prefix = std::string(kHistoryFormatName) + " ";
  const std::string_view version = line.substr(std::min(prefix.size(), line.size()));
  if (line.substr(0, prefix.size()) == prefix && !version.empty() && version.size() <= 9 &&
      version.find_first_not_of("0123456789") == std::string_view::npos) {
    return "version " + std::string(version) +
           " of the history format; this veldir reads version " +
           std::to_string(kHistoryFormatVersion);
  }
  return std::string("not a veldir history: its first line is not \"") +
         std::string(kHistoryHeader) + "\"";
}

bool historyEntryExpired(HistoryDate lastListed, HistoryDate today) {
  return static_cast<std::int64_t>(today.days) - lastListed.days > kHistoryKeepDays;
}

}  // namespace veldir
