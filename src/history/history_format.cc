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

}  // namespace

std::string escapeHistoryField(std::string_view bytes) {
  std::string field;
  appendHistoryField(field, bytes);
  return field;
}

void appendHistoryField(std::string& out, std::string_view bytes) {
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

/// The quick look at a sound line: one pass over its bytes, three tabs found, the escapes and
/// dates checked. False for any fault, which problemOf then tells.
bool quickScan(std::string_view line, HistoryLineFields& fields) {
  unsigned bad = 0;
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    bad |= static_cast<unsigned>((byte < 32 && byte != '\t') || byte > 126);
  }
  if (bad != 0) return false;
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* tabs[3];
  const char* from = begin;
  for (const char*& tab : tabs) {
    tab = static_cast<const char*>(std::memchr(from, '\t', static_cast<std::size_t>(end - from)));
    if (tab == nullptr) return false;
    from = tab + 1;
  }
  if (std::memchr(from, '\t', static_cast<std::size_t>(end - from)) != nullptr) return false;
  const std::string_view baseKey(begin, static_cast<std::size_t>(tabs[0] - begin));
  const std::string_view fileName(tabs[0] + 1, static_cast<std::size_t>(tabs[1] - tabs[0] - 1));
  if (!escapesSound(baseKey) || !escapesSound(fileName)) return false;
  const auto first = parseIsoDate(std::string_view(tabs[1] + 1,
                                                   static_cast<std::size_t>(tabs[2] - tabs[1] - 1)));
  const auto last = parseIsoDate(std::string_view(from, static_cast<std::size_t>(end - from)));
  if (!first || !last || *last < *first) return false;
  fields = HistoryLineFields{baseKey, fileName, *first, *last};
  return true;
}

}  // namespace

std::optional<std::string> scanHistoryLine(std::string_view line, HistoryLineFields& fields) {
  if (quickScan(line, fields)) return std::nullopt;
  return problemOf(line);
}

std::optional<std::string> parseHistoryLine(std::string_view line, HistoryEntry& entry) {
  HistoryLineFields fields;
  if (auto problem = scanHistoryLine(line, fields)) return problem;
  entry.baseKey.clear();
  entry.fileName.clear();
  unescapeHistoryField(fields.baseKey, entry.baseKey);
  unescapeHistoryField(fields.fileName, entry.fileName);
  entry.firstListed = fields.firstListed;
  entry.lastListed = fields.lastListed;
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
