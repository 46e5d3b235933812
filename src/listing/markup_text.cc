#include "listing/markup_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "console/cp437.h"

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

}  // namespace

char* putNumber(char* out, std::int64_t value) {
  return std::to_chars(out, out + kMostNumberBytes, value).ptr;
}

char* putHtmlText(char* out, std::string_view bytes) {
  return putEscaped(out, bytes, htmlTable());
}

char* putJsonText(char* out, std::string_view bytes) {
  return putEscaped(out, bytes, jsonTable());
}

void appendHtmlText(std::string& out, std::string_view bytes) {
  appendWith(out, bytes, kMostHtmlBytes, putHtmlText);
}

void appendJsonText(std::string& out, std::string_view bytes) {
  appendWith(out, bytes, kMostJsonBytes, putJsonText);
}

}  // namespace veldir
