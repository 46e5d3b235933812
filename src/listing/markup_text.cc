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

}  // namespace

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
