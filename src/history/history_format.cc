#include "history/history_format.h"

#include <algorithm>
#include <array>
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

std::optional<std::string> parseHistoryLine(std::string_view line, HistoryEntry& entry) {
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && !isTextByte(byte))
      return "a byte that is not text (" + byteText(byte) + ")";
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
  HistoryEntry read;
  if (!unescapeHistoryField(fields[0], read.baseKey) ||
      !unescapeHistoryField(fields[1], read.fileName)) {
    return std::string("a backslash that is not \"\\\\\" or \"\\x\" and two hex digits");
  }
  const auto first = parseIsoDate(fields[2]);
  const auto last = parseIsoDate(fields[3]);
  if (!first || !last) return std::string("a date that is not YYYY-MM-DD");
  if (*last < *first) return std::string("last listed before first listed");
  read.firstListed = *first;
  read.lastListed = *last;
  entry = std::move(read);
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
