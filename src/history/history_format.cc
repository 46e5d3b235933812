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

bool isTextByte(unsigned char byte) { return byte >= 32 && byte <= 126; }

std::string byteText(unsigned char byte) {
  std::string text = "0x";
  text += kHexDigits[byte >> 4];
  text += kHexDigits[byte & 15];
  return text;
}

}  // namespace

std::string escapeHistoryField(std::string_view bytes) {
  std::string field;
  field.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      field += "\\\\";
    } else if (isTextByte(byte)) {
      field += c;
    } else {
      field += "\\x";
      field += kHexDigits[byte >> 4];
      field += kHexDigits[byte & 15];
    }
  }
  return field;
}

bool unescapeHistoryField(std::string_view field, std::string& bytes) {
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      bytes += field[i];
    } else if (i + 1 < field.size() && field[i + 1] == '\\') {
      bytes += '\\';
      i += 1;
    } else if (i + 3 < field.size() && field[i + 1] == 'x' && hexValue(field[i + 2]) >= 0 &&
               hexValue(field[i + 3]) >= 0) {
      bytes += static_cast<char>(hexValue(field[i + 2]) * 16 + hexValue(field[i + 3]));
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

std::string historyLineOf(const HistoryEntry& entry) {
  std::string line = escapeHistoryField(entry.baseKey);
  line += '\t';
  line += escapeHistoryField(entry.fileName);
  line += '\t';
  line += isoDateText(entry.firstListed);
  line += '\t';
  line += isoDateText(entry.lastListed);
  return line;
}

std::optional<std::string> parseHistoryLine(std::string_view line, HistoryEntry& entry) {
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && !isTextByte(byte)) return "a byte that is not text (" + byteText(byte) + ")";
  }
  std::array<std::string_view, 4> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    const std::string_view field = line.substr(start, tab == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : tab - start);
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
