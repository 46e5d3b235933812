#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace veldir {

// The board's bytes as the text of a web page or of a JSON string: each byte as the glyph the
// screen draws for it (code page 437, in UTF-8, bytes 0 to 31 and 127 included), so the text
// reads as the caller sees it and holds no control character whatever the board holds.

/// The most bytes one board byte takes as page text ("&quot;") and as JSON text (a glyph).
inline constexpr std::size_t kMostHtmlBytes = 6;
inline constexpr std::size_t kMostJsonBytes = 3;
/// The room that putHtmlText and putJsonText need past the most their bytes take.
inline constexpr std::size_t kMarkupSlack = 8;

/// Writes bytes at out as the text of a web page (element content or an attribute's value in
/// double quotes): glyphs, with "<", ">", "&", '"' and "'" as character references. out must
/// have room for kMostHtmlBytes a byte and kMarkupSlack more; returns the end of what it wrote.
char* putHtmlText(char* out, std::string_view bytes);

/// Writes bytes at out as the inside of a JSON string: glyphs, with '"' and "\" escaped. out
/// must have room for kMostJsonBytes a byte and kMarkupSlack more; returns the end.
char* putJsonText(char* out, std::string_view bytes);

/// Writes text at out as it is (markup, punctuation); returns the end.
inline char* putText(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());  // an empty view may have no data
  return out + text.size();
}

/// The most bytes putNumber writes: "-9223372036854775808".
inline constexpr std::size_t kMostNumberBytes = 20;

/// Writes value's decimal digits at out (a "-" in front of a negative one); returns the end.
char* putNumber(char* out, std::int64_t value);

/// putHtmlText and putJsonText, appended to a string.
void appendHtmlText(std::string& out, std::string_view bytes);
void appendJsonText(std::string& out, std::string_view bytes);

// A text the sysop gives on the command line (the page's title) is not the board's: it is taken
// as UTF-8 where it is that, so a title can hold any letter.

/// The text of bytes in UTF-8, with no control character: bytes that are valid UTF-8 as they are
/// (where cut, the bytes were cut short, so a last character that they end in the middle of is
/// dropped), any other bytes each as its code page 437 glyph. Either way an ASCII control
/// character (0 to 31, 127) becomes its glyph, as a board byte would, and a C1 control or a
/// noncharacter becomes U+FFFD, so the text is valid in a page, in XML and in JSON.
std::string givenText(std::string_view bytes, bool cut);

/// Appends UTF-8 text that holds no control character (givenText's) to out, as the text of a
/// web page (with "<", ">", "&", '"' and "'" as character references) or as the inside of a
/// JSON string (with '"' and "\" escaped).
void appendHtmlUtf8(std::string& out, std::string_view text);
void appendJsonUtf8(std::string& out, std::string_view text);

}  // namespace veldir
