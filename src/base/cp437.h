#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldir {

/// The UTF-8 form of the glyph that code page 437 draws for a byte: 32 to 126 as themselves,
/// 0 as a blank, 1 to 31 and 127 to 255 as the display's graphic glyphs (255 is a no-break
/// space). Never a control character, so a byte from a data file cannot drive a terminal.
std::string_view cp437Glyph(std::uint8_t byte);

/// The most bytes a glyph takes in UTF-8: every glyph lies below U+10000.
inline constexpr std::size_t kMostGlyphBytes = 3;

/// Appends the glyphs of bytes to out.
void appendCp437(std::string& out, std::string_view bytes);

/// Writes the glyphs of bytes at out, which must have room for kMostGlyphBytes a byte, and
/// returns the end of what it wrote: for writers that fill a buffer of their own.
char* putCp437(char* out, std::string_view bytes);

}  // namespace veldir
