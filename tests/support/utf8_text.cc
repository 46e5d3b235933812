/*
 * Converts between code points, UTF-8 text and one-byte board text. boardBytesOf and
 * characterCount both walk their text with readUtf8 and rely on it to move the position only on
 * success. On bad input the first gives up, while the second steps over one byte and goes on.
 */
#include "support/utf8_text.h"

#include <cstdint>
#include <map>

#include "base/cp437.h"

namespace veldir::testing {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2500 becomes E2 94 80: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool readUtf8(std::string_view text, std::size_t& at, char32_t& c) {
  if (at >= text.size()) return false;
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
    c = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // Leads C0 and C1 are left out, since they could only begin overlong forms of ASCII.
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return false;
  }
  if (at + length > text.size()) return false;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  // The bit pattern alone lets these through: E0 81 81 decodes to 0x41, an overlong "A". By now c
  // is overwritten, so after a failure only the position is still good.
  if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || (c >= 0xD800 && c <= 0xDFFF) ||
      c > 0x10FFFF) {
    return false;
  }
  at += length;
  return true;
}

bool boardBytesOf(std::string_view text, std::string& bytes) {
  static const std::map<std::string, char, std::less<>> kBytes = [] {
    std::map<std::string, char, std::less<>> glyphs;
    for (int b = 0; b <= 255; ++b) {  // byte 32 after byte 0: a blank reads back as byte 32
      glyphs[std::string(cp437Glyph(static_cast<std::uint8_t>(b)))] = static_cast<char>(b);
    }
    return glyphs;
  }();
  // After a failure, bytes keeps what was converted before the bad character.
  bytes.clear();
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\r' || text[at] == '\n') {
      bytes += text[at++];
      continue;
    }
    const std::size_t start = at;
    char32_t c = 0;
    if (!readUtf8(text, at, c)) return false;
    // The position now stands past the character, so the difference is its length in bytes.
    const auto found = kBytes.find(text.substr(start, at - start));
    if (found == kBytes.end()) return false;
    bytes += found->second;
  }
  return true;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    char32_t c = 0;
    // Without this step a failed read would loop forever; E2 94, cut short, counts as two.
    if (!readUtf8(text, at, c)) ++at;  // a stray byte counts as one
  }
  return count;
}

}  // namespace veldir::testing
