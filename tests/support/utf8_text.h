#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veldir::testing {

// UTF-8 for the readers of the list's other forms: encoding, strict decoding, and the way back
// from the screen's glyphs to the board's bytes.

/// Appends the UTF-8 form of code point c.
void appendUtf8(std::string& out, char32_t c);

/// Reads the character at text[at] into c and moves at past it; false (at unchanged) when the
/// bytes there are no character in UTF-8 (a bad lead or follow byte, cut short, overlong, a
/// surrogate, past U+10FFFF).
bool readUtf8(std::string_view text, std::size_t& at, char32_t& c);

/// The board bytes whose code page 437 glyphs text holds (the screen draws byte 0 as a blank,
/// so a blank reads back as byte 32); carriage returns and line feeds, which no glyph is, stay
/// as they are. Fails (returns false) on a character that is no glyph.
bool boardBytesOf(std::string_view text, std::string& bytes);

/// The number of characters of UTF-8 text.
std::size_t characterCount(std::string_view text);

}  // namespace veldir::testing
