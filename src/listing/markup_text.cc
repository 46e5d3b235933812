#include "listing/markup_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/cp437.h"

namespace veldir {

namespace {

/// What a byte becomes: at most kMarkupSlack bytes, kept in a slot of that size so that it is
/// copied whole, in one fixed-size copy, and counted at its length.
struct Escape {
  std::array<char, kMarkupSlack> bytes{};
  std::size_t size = 0;
};

/// What each byte becomes, and which bytes stand for themselves (copied as they are: the
/// printable ASCII of file names and descriptions, the common case).
struct EscapeTable {
  std::array<Escape, 256> text;
  std::array<bool, 256> plain{};
};

/// The table for a form: glyphs, but for the bytes named in escapes.
template <std::size_t N>
EscapeTable makeTable(const std::array<std::pair<char, std::string_view>, N>& escapes) {
  EscapeTable table;
  const auto set = [&](std::size_t b, std::string_view text) {
    std::memcpy(table.text[b].bytes.data(), text.data(), text.size());
    table.text[b].size = text.size();
  };
  for (std::size_t b = 0; b < table.text.size(); ++b) {
    set(b, cp437Glyph(static_cast<std::uint8_t>(b)));
    table.plain[b] = b >= 0x20 && b < 0x7F;
  }
  for (const auto& [byte, escaped] : escapes) {
    set(static_cast<std::uint8_t>(byte), escaped);
    table.plain[static_cast<std::uint8_t>(byte)] = false;
  }
  return table;
}

char* putEscaped(char* out, std::string_view bytes, const EscapeTable& table) {
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (table.plain[byte]) {
      *out++ = c;
      continue;
    }
    const Escape& escape = table.text[byte];
    std::memcpy(out, escape.bytes.data(), kMarkupSlack);
    out += escape.size;
  }
  return out;
}

const EscapeTable& htmlTable() {
  static const EscapeTable table = makeTable(std::array<std::pair<char, std::string_view>, 5>{
      {{'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&#39;"}}});
  return table;
}

const EscapeTable& jsonTable() {
  static const EscapeTable table =
      makeTable(std::array<std::pair<char, std::string_view>, 2>{{{'"', "\\\""}, {'\\', "\\\\"}}});
  return table;
}

void appendWith(std::string& out, std::string_view bytes, std::size_t most,
                char* (*put)(char*, std::string_view)) {
  const std::size_t start = out.size();
  out.resize(start + bytes.size() * most + kMarkupSlack);
  char* end = put(out.data() + start, bytes);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// Words of eight bytes tested at once (SWAR): the test whether a field needs no escaping at all,
// the common case, costs a few operations for eight bytes instead of a lookup for each.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

/// Nonzero when a byte of word is below n (n at most 128; bytes of 128 and more are not seen).
constexpr std::uint64_t anyBelow(std::uint64_t word, std::uint8_t n) {
  return (word - kOnes * n) & ~word & kHighs;
}

/// Nonzero when a byte of word is c.
constexpr std::uint64_t anyEqual(std::uint64_t word, std::uint8_t c) {
  return anyBelow(word ^ (kOnes * c), 1);
}

/// Nonzero when a byte of word is not printable ASCII, or is one of Escaped.
template <char... Escaped>
constexpr std::uint64_t anyToEscape(std::uint64_t word) {
  return (word & kHighs) | anyBelow(word, 0x20) | anyEqual(word, 0x7F) |
         (anyEqual(word, static_cast<std::uint8_t>(Escaped)) | ...);
}

static_assert(anyToEscape<'<'>(0x4142434445464748) == 0);
static_assert(anyToEscape<'<'>(0x414243443C464748) != 0);
static_assert(anyToEscape<'<'>(0x41424344451F4748) != 0);
static_assert(anyToEscape<'<'>(0x4142434445467F48) != 0);
static_assert(anyToEscape<'<'>(0x41424344454647C4) != 0);
static_assert(anyToEscape<'<'>(0x2020202020207E7E) == 0);

/// The eight bytes at at, as a word.
std::uint64_t wordAt(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

/// True when every byte is printable ASCII but Escaped: text that stands for itself. A text of
/// eight bytes or more is read a word at a time, its last word overlapping the one before.
template <char... Escaped>
bool standsForItself(std::string_view bytes, const EscapeTable& table) {
  if (bytes.size() < 8) {
    for (const char c : bytes) {
      if (!table.plain[static_cast<std::uint8_t>(c)]) return false;
    }
    return true;
  }
  std::uint64_t found = anyToEscape<Escaped...>(wordAt(bytes.data() + bytes.size() - 8));
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    found |= anyToEscape<Escaped...>(wordAt(bytes.data() + i));
  }
  return found == 0;
}

/// The length of the UTF-8 character at the start of bytes, or 0 where it is none (a byte that
/// cannot begin one, a missing or wrong continuation byte, an overlong form, a surrogate, a code
/// past U+10FFFF). partial is set where bytes end in the middle of a character that is valid so
/// far.
std::size_t utf8CharacterLength(std::string_view bytes, bool& partial) {
  partial = false;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // the range of the second byte, which the lead narrows
  std::uint8_t high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF above
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      partial = true;
      return 0;
    }
    const std::uint8_t next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

/// The code point of a valid UTF-8 character of the given length.
std::uint32_t codePoint(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(character[i]); };
  static constexpr std::uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t code = byte(0) & kLeadBits[character.size()];
  for (std::size_t i = 1; i < character.size(); ++i)
    code = (code << 6) | (byte(i) & 0x3F);
  return code;
}

/// True for the characters no page or JSON text should hold as they are: the C1 controls and
/// the noncharacters.
bool unfitCharacter(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || (code >= 0xFDD0 && code <= 0xFDEF) ||
         (code & 0xFFFE) == 0xFFFE;
}

/// Appends text, UTF-8 with no control character, with the bytes named in escapes replaced.
void appendUtf8With(std::string& out, std::string_view text, const EscapeTable& table) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x80 || table.plain[byte]) {
      out += c;
    } else {
      out.append(table.text[byte].bytes.data(), table.text[byte].size);
    }
  }
}

}  // namespace

std::string givenText(std::string_view bytes, bool cut) {
  std::string text;
  bool valid = true;
  std::size_t validEnd = bytes.size();
  for (std::size_t i = 0; i < bytes.size();) {
    bool partial = false;
    const std::size_t length = utf8CharacterLength(bytes.substr(i), partial);
    if (length == 0) {
      if (partial && cut) {
        validEnd = i;  // the cut fell inside this character
      } else {
        valid = false;
      }
      break;
    }
    i += length;
  }
  if (!valid) {
    appendCp437(text, bytes);
    return text;
  }
  for (std::size_t i = 0; i < validEnd;) {
    bool partial = false;
    const std::size_t length = utf8CharacterLength(bytes.substr(i), partial);
    const std::string_view character = bytes.substr(i, length);
    i += length;
    if (length == 1) {
      appendCp437(text, character);  // ASCII, and its control characters as their glyphs
    } else if (unfitCharacter(codePoint(character))) {
      text.append("\xEF\xBF\xBD");  // U+FFFD, the replacement character
    } else {
      text.append(character);
    }
  }
  return text;
}

void appendHtmlUtf8(std::string& out, std::string_view text) {
  appendUtf8With(out, text, htmlTable());
}

void appendJsonUtf8(std::string& out, std::string_view text) {
  appendUtf8With(out, text, jsonTable());
}

char* putNumber(char* out, std::int64_t value) {
  return std::to_chars(out, out + kMostNumberBytes, value).ptr;
}

char* putHtmlText(char* out, std::string_view bytes) {
  const EscapeTable& table = htmlTable();
  if (standsForItself<'<', '>', '&', '"', '\''>(bytes, table)) return putText(out, bytes);
  return putEscaped(out, bytes, table);
}

char* putJsonText(char* out, std::string_view bytes) {
  const EscapeTable& table = jsonTable();
  if (standsForItself<'"', '\\'>(bytes, table)) return putText(out, bytes);
  return putEscaped(out, bytes, table);
}

void appendHtmlText(std::string& out, std::string_view bytes) {
  appendWith(out, bytes, kMostHtmlBytes, putHtmlText);
}

void appendJsonText(std::string& out, std::string_view bytes) {
  appendWith(out, bytes, kMostJsonBytes, putJsonText);
}

}  // namespace veldir
