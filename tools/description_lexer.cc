/*
 * Splits one line of a board description into strings, bare words and name=value options, and
 * turns number texts into integers. One index runs through the line: tokenizeDescriptionLine skips
 * blanks, then readString or readWord moves the index past its token. A malformed token throws
 * with the line number passed in, while a text that is no number gives an empty result.
 */
#include "description_lexer.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "board_description.h"

namespace veldir {
namespace {

// A carriage return counts as a blank, so lines ending in CR LF need no special care.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// Reads the quoted string that starts at line[at] (a '"'); at ends past the closing quote.
std::string readString(std::string_view line, std::size_t& at, int lineNumber) {
  std::string bytes;
  ++at;
  while (at < line.size() && line[at] != '"') {
    if (line[at] != '\\') {
      bytes += line[at++];
      continue;
    }
    const char escape = at + 1 < line.size() ? line[at + 1] : '\0';
    if (escape == '\\' || escape == '"') {
      bytes += escape;
      at += 2;
    } else if (escape == 'x') {
      // A missing digit gives -1 like a wrong one, so a cut-off \x throws. Exactly two digits are
      // taken: \x41 gives 4 * 16 + 1 = 65.
      const int high = at + 2 < line.size() ? hexDigit(line[at + 2]) : -1;
      const int low = at + 3 < line.size() ? hexDigit(line[at + 3]) : -1;
      if (high < 0 || low < 0) {
        throw BoardDescriptionError(lineNumber, "\\x needs two hexadecimal digits");
      }
      bytes += static_cast<char>(high * 16 + low);
      at += 4;
    } else {
      throw BoardDescriptionError(lineNumber, "unknown escape \\" + std::string(1, escape) +
                                                  " (write \\xNN, \\\\ or \\\")");
    }
  }
  if (at >= line.size()) throw BoardDescriptionError(lineNumber, "unterminated string");
  ++at;
  if (at < line.size() && !isBlank(line[at]) && line[at] != '#') {
    throw BoardDescriptionError(lineNumber, "a blank must follow a string");
  }
  return bytes;
}

DescriptionToken readWord(std::string_view line, std::size_t& at, int lineNumber) {
  const std::size_t start = at;
  while (at < line.size() && !isBlank(line[at]) && line[at] != '"' && line[at] != '#')
    ++at;
  const std::string word(line.substr(start, at - start));
  const std::size_t equals = word.find('=');
  // A quote may touch a word only right after its first '=', as in name="x"; a=b"c" throws. The
  // caller handles blanks, quotes and '#' itself, so the word has at least one character here.
  if (at < line.size() && line[at] == '"' && equals != word.size() - 1) {
    throw BoardDescriptionError(lineNumber, "a string must stand apart from '" + word + "'");
  }
  if (equals == std::string::npos) return {DescriptionToken::Kind::kWord, word, ""};
  if (equals == 0) throw BoardDescriptionError(lineNumber, "an option needs a name: " + word);
  DescriptionToken option{DescriptionToken::Kind::kOption, word.substr(0, equals),
                          word.substr(equals + 1)};
  if (at < line.size() && line[at] == '"') option.value = readString(line, at, lineNumber);
  return option;
}

}  // namespace

std::vector<DescriptionToken> tokenizeDescriptionLine(std::string_view line, int lineNumber) {
  std::vector<DescriptionToken> tokens;
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && isBlank(line[at]))
      ++at;
    if (at >= line.size() || line[at] == '#') return tokens;
    if (line[at] == '"') {
      tokens.push_back({DescriptionToken::Kind::kString, readString(line, at, lineNumber), ""});
    } else {
      tokens.push_back(readWord(line, at, lineNumber));
    }
  }
}

std::optional<std::int64_t> readDescriptionNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Without the test for empty, a lone sign would pass as 0, because no character would be left
  // over after parsing.
  if (text.empty() || hexDigit(text[0]) < 0) return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // On overflow from_chars still moves past the digits, so trailing characters are found before
  // the value is clamped.
  if (end != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
  // On overflow magnitude keeps its old value, so the error code has to be tested as well. Larger
  // magnitudes leave here, so the negation below cannot overflow; -9223372036854775808 is one
  // above the limit and gives exactly the minimum.
  if (error == std::errc::result_out_of_range || magnitude > kLimit) {
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  return negative ? -value : value;
}

}  // namespace veldir
