#pragma once

#include <string>
#include <string_view>

namespace veldir {

// The board's bytes as the text of a web page or of a JSON string: each byte as the glyph the
// screen draws for it (code page 437, in UTF-8, bytes 0 to 31 and 127 included), so the text
// reads as the caller sees it and holds no control character whatever the board holds.

/// Appends bytes to out as the text of a web page (element content or an attribute's value in
/// double quotes): glyphs, with "<", ">", "&", '"' and "'" as character references.
void appendHtmlText(std::string& out, std::string_view bytes);

/// Appends bytes to out as the inside of a JSON string: glyphs, with '"' and "\" escaped.
void appendJsonText(std::string& out, std::string_view bytes);

}  // namespace veldir
