#pragma once

#include <string>
#include <string_view>

namespace veldir::testing {

// The text list that a web page or a JSON document of veldir's shows, rebuilt from the parts a
// parser of the format reads out of it: in UTF-8, each line ended by CR LF, as veldir --utf8
// writes it. Each returns "" and says what is wrong in error when the page or the document does
// not parse strictly, or a part is missing or not where it belongs.

/// From a page (parsePage): the lines of pre.prefiles (a span.line each); then for each
/// section.base: two empty lines, the name (h2 > span.bn) and " <No-Ratio>" (span.nr), an
/// underline of a "-" for each character of the name, the column headings that its size heading
/// names ("Bytes" or "Len Pts"), and for each row of its table (three cells) a blank, the file
/// name, a blank, the size cell filled with blanks to 7 characters, a blank, the description
/// (the third cell's text), "(v)" where an abbr holds it, then a continuation line (26 blanks
/// and a colon) for each extended line (a span after them). The mark of a new entry (a row of
/// class "new" whose description starts with <mark>new</mark> and a blank) is no part of the
/// text; a row with only one of the two is an error.
std::string listTextOfPage(std::string_view page, std::string& error);

/// From a document (parseJson): the prefileLines, then for each of the bases the same lines as
/// for a page, from name, noRatio, board.columns and each entry's fileName, sizeColumn,
/// description, extendedLeftOut (false where it is missing) and extended. An entry's dates are
/// no part of the text, but must be both or neither, each YYYY-MM-DD, the first not after the
/// last.
std::string listTextOfDocument(std::string_view document, std::string& error);

/// Why the list that a run with the form option ("--utf8", "--html", "--json") wrote does not
/// show the text list that the same run without it wrote: "" when it shows it exactly, each
/// board byte as its glyph (byte 0 as the blank the screen draws for it). The --utf8 list is
/// compared as it stands, a page or a document through its text list above.
std::string listFormMismatch(std::string_view form, std::string_view formList,
                             std::string_view textList);

}  // namespace veldir::testing
