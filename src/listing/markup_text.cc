#include "listing/markup_text.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/cp437.h"

namespace veldir {

namespace {

/// What each byte becomes, and which bytes stand for themselves (copied a run at a time, the
/// common case: the printable ASCII of file names and descriptions).
struct EscapeTable {
  std::array<std::string_view, 256> text;
  std::array<bool, 256> plain{};
};

/// The table for a form: glyphs, but for the bytes named in escapes.
template <std::size_t N>
EscapeTable makeTable(const std::array<std::pair<char, std::string_view>, N>& escapes) {
  EscapeTable table;
  for (std::size_t b = 0; b < table.text.size(); ++b) {
    table.text[b] = cp437Glyph(static_cast<std::uint8_t>(b));
    table.plain[b] = b >= 0x20 && b < 0x7F;
  }
  for (const auto& [byte, escaped] : escapes) {
    table.text[static_cast<std::uint8_t>(byte)] = escaped;
    table.plain[static_cast<std::uint8_t>(byte)] = false;
  }
  return table;
}

void appendEscaped(std::string& out, std::string_view bytes, const EscapeTable& table) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (table.plain[byte]) continue;
    out.append(bytes.substr(runStart, i - runStart));
    out.append(table.text[byte]);
    runStart = i + 1;
  }
  out.append(bytes.substr(runStart));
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

}  // namespace

void appendHtmlText(std::string& out, std::string_view bytes) {
  appendEscaped(out, bytes, htmlTable());
}

void appendJsonText(std::string& out, std::string_view bytes) {
  appendEscaped(out, bytes, jsonTable());
}

}  // namespace veldir
