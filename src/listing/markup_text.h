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

}  // namespace veldir
