/*
 * Rebuilds the text list from a parsed page or JSON document and compares it with the list of a
 * plain run. Both readers walk their tree in order and append lines through the same two layout
 * helpers, so one layout serves both forms. The helpers that read a part return false or null on
 * failure and leave the reason in an error string that is passed all the way down; the first
 * failure ends the walk, and the reader returns an empty list. The comparison sits on top: it
 * picks the reader by form and turns the result into board bytes first.
 */
#include "support/list_form_text.h"

#include <vector>

#include "support/html_document.h"
#include "support/json_value.h"
#include "support/list_file_text.h"
#include "support/utf8_text.h"

namespace veldir::testing {

namespace {

const std::string kContinuation = std::string(26, ' ') + ":";

/// The heading block of a base whose name line is name and suffix.
std::string headingLines(const std::string& name, const std::string& suffix, bool byteSizes) {
  // The underline counts characters, not bytes: "Café" takes five bytes in UTF-8 but gets four
  // dashes.
  return "\r\n\r\n" + name + suffix + "\r\n" + std::string(characterCount(name), '-') + "\r\n" +
         (byteSizes ? kByteColumns : kPointsColumns);
}

/// A file line and its continuation lines.
std::string entryLines(const std::string& fileName, std::string size,
                       const std::string& description, bool marked,
                       const std::vector<std::string>& extended) {
  // "1234" gets three blanks; a size of seven or more characters stays whole and pushes the
  // description to the right.
  while (characterCount(size) < 7)
    size += ' ';
  std::string lines =
      " " + fileName + " " + size + " " + description + (marked ? "(v)" : "") + "\r\n";
  for (const std::string& line : extended)
    lines += kContinuation + line + "\r\n";
  return lines;
}

/// The only element below node with that name and class, or null (error set) when there is not
/// exactly one.
const HtmlNode* only(const HtmlNode& node, std::string_view name, std::string_view cls,
                     std::string& error) {
  // The search goes through all depths, so a second match nested deeper counts too.
  const std::vector<const HtmlNode*> found = node.find(name, cls);
  if (found.size() != 1) {
    error = "not one " + std::string(name) + "." + std::string(cls) + " but " +
            std::to_string(found.size());
    return nullptr;
  }
  return found[0];
}

/// The element children of node.
std::vector<const HtmlNode*> elementsOf(const HtmlNode& node) {
  // The pointers lead into node's own children, so they hold only as long as the parsed tree does.
  std::vector<const HtmlNode*> elements;
  for (const HtmlNode& child : node.children) {
    if (!child.isText) elements.push_back(&child);
  }
  return elements;
}

/// True when part is the mark of a new entry: <mark>new</mark>.
bool isNewMark(const HtmlNode& part) {
  // The text alone would also accept a mark with an element inside it, such as
  // <mark><b>new</b></mark>, hence the check for child elements.
  return !part.isText && part.name == "mark" && part.attributes.empty() &&
         elementsOf(part).empty() && part.textContent() == "new";
}

/// A row of three cells: the file name, the size, and the description: its text, then "(v)"
/// in an abbr where it stands, then a span for each extended line, and nothing else. A row of
/// class "new" (its only attribute) has the new mark and a blank before the description's text,
/// and a row without it has none.
bool rowLines(const HtmlNode& row, std::string& list, std::string& error) {
  const std::vector<const HtmlNode*> cells = elementsOf(row);
  // Only elements are counted, so blanks between the cells do no harm. The name and size cells may
  // hold no element, because textContent would flatten it and hide it from the comparison.
  if (cells.size() != 3 || cells[0]->name != "td" || cells[1]->name != "td" ||
      cells[2]->name != "td" || !elementsOf(*cells[0]).empty() || !elementsOf(*cells[1]).empty()) {
    error = "a row that is not three cells of text and a description: " + row.textContent();
    return false;
  }
  const bool newRow = row.attributes.size() == 1 && row.attribute("class") == "new";
  const std::vector<HtmlNode>& parts = cells[2]->children;
  // A new entry with an empty description still has two parts: the mark and a text of one blank.
  const bool newMark =
      parts.size() >= 2 && isNewMark(parts[0]) && parts[1].isText && parts[1].text.starts_with(' ');
  // The first half is needed for a row with some other attribute or class and no mark: both flags
  // are false there, and it would pass as an ordinary row.
  if ((!newRow && !row.attributes.empty()) || newRow != newMark) {
    error = "a row whose class and new mark do not go together: " + row.textContent();
    return false;
  }
  std::string description;
  bool marked = false;
  std::vector<std::string> extended;
  // The two states, marked and extended, enforce the order of the parts. For <mark>new</mark>
  // Demo<abbr>(v)</abbr><span>more</span> the loop starts at " Demo", keeps "Demo", sets marked
  // and then collects "more". A text after the abbr or a span matches no branch and is an error,
  // even if it is only a blank.
  for (std::size_t i = newMark ? 1 : 0; i < parts.size(); ++i) {
    const HtmlNode& part = parts[i];
    if (newMark && i == 1) {
      description += part.text.substr(1);  // the blank after the mark
    } else if (part.isText && !marked && extended.empty()) {
      description += part.text;
    } else if (part.name == "abbr" && !marked && extended.empty() && part.textContent() == "(v)" &&
               elementsOf(part).empty()) {
      marked = true;
    } else if (part.name == "span" && elementsOf(part).empty()) {
      extended.push_back(part.textContent());
    } else {
      error = "a description cell with more than its parts: " + cells[2]->textContent();
      return false;
    }
  }
  list +=
      entryLines(cells[0]->textContent(), cells[1]->textContent(), description, marked, extended);
  return true;
}

// Appends one base's heading and rows to list. On failure list may already hold the heading and
// some rows, so the caller must drop it.
bool sectionLines(const HtmlNode& section, std::string& list, std::string& error) {
  const HtmlNode* heading = only(section, "h2", "", error);
  const HtmlNode* name = heading ? only(*heading, "span", "bn", error) : nullptr;
  if (!name) return false;
  const std::vector<const HtmlNode*> noRatio = heading->find("span", "nr");
  const std::string suffix = noRatio.empty() ? "" : noRatio[0]->textContent();
  // The whole heading must equal its two parts, which catches stray text around them. It also
  // means that the blank before the no-ratio mark has to stand inside the span.
  if (noRatio.size() > 1 || heading->textContent() != name->textContent() + suffix) {
    error = "a heading with more than a name and a no-ratio mark: " + heading->textContent();
    return false;
  }
  const HtmlNode* table = only(section, "table", "files", error);
  // A missing table gives no columns, so the count below handles both cases; the message that
  // only() has set is then kept.
  const std::vector<const HtmlNode*> columns =
      table ? table->find("th") : std::vector<const HtmlNode*>{};
  if (columns.size() != 3) {
    if (error.empty()) error = "a table of entries without its three column headings";
    return false;
  }
  const std::string sizeHeading = columns[1]->textContent();
  if (sizeHeading != "Bytes" && sizeHeading != "Len Pts") {
    error = "a size column headed " + sizeHeading;
    return false;
  }
  list += headingLines(name->textContent(), suffix, sizeHeading == "Bytes");
  const HtmlNode* body = only(*table, "tbody", "", error);
  if (!body) return false;
  // Searching below tbody keeps a heading row in the thead from being read as an entry.
  for (const HtmlNode* row : body->find("tr")) {
    if (!rowLines(*row, list, error)) return false;
  }
  return true;
}

/// The string member key of value, or error.
bool stringOf(const JsonValue& value, std::string_view key, std::string& out, std::string& error) {
  const JsonValue* member = value.get(key);
  if (!member || member->kind != JsonValue::Kind::kString) {
    error = "no string " + std::string(key);
    return false;
  }
  out = member->text;
  return true;
}

// The boolean member key of value, or error. A string "true" does not count, and out is left alone
// on failure.
bool boolOf(const JsonValue& value, std::string_view key, bool& out, std::string& error) {
  const JsonValue* member = value.get(key);
  if (!member || member->kind != JsonValue::Kind::kBoolean) {
    error = "no boolean " + std::string(key);
    return false;
  }
  out = member->boolean;
  return true;
}

// The array member key of value, or null (error set). The pointer leads into value and lives no
// longer than it.
const JsonValue* arrayOf(const JsonValue& value, std::string_view key, std::string& error) {
  const JsonValue* member = value.get(key);
  if (!member || member->kind != JsonValue::Kind::kArray) {
    error = "no array " + std::string(key);
    return nullptr;
  }
  return member;
}

// Appends the array's strings to out. Those before an item of another kind stay in out when it
// fails.
bool strings(const JsonValue& array, std::vector<std::string>& out, std::string& error) {
  for (const JsonValue& item : array.items) {
    if (item.kind != JsonValue::Kind::kString) {
      error = "an array item that is no string";
      return false;
    }
    out.push_back(item.text);
  }
  return true;
}

/// True when text is a date as YYYY-MM-DD (the digits and dashes in their places).
bool isIsoDate(const std::string& text) {
  if (text.size() != 10) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

/// An entry's dates: none, or firstListed and lastListed both, each YYYY-MM-DD, the first not
/// after the last.
bool datesOf(const JsonValue& entry, std::string& error) {
  const bool hasFirst = entry.get("firstListed") != nullptr;
  // With just one of the two present the code goes on, and stringOf reports the one that is
  // missing.
  if (!hasFirst && entry.get("lastListed") == nullptr) return true;
  std::string first;
  std::string last;
  if (!stringOf(entry, "firstListed", first, error) ||
      !stringOf(entry, "lastListed", last, error)) {
    return false;
  }
  // Dates of this fixed form sort as text in calendar order: "2024-06-09" is less than
  // "2024-06-15". The form is therefore tested before the comparison.
  if (!isIsoDate(first) || !isIsoDate(last) || last < first) {
    error = "dates that are not a first and a last listed: " + first + " " + last;
    return false;
  }
  return true;
}

// Appends one entry's lines to list once its members have passed, so an entry that fails adds
// nothing.
bool documentEntryLines(const JsonValue& entry, std::string& list, std::string& error) {
  std::string fileName;
  std::string size;
  std::string description;
  bool marked = false;
  std::vector<std::string> extended;
  const JsonValue* lines = nullptr;
  // The order matters: arrayOf must set lines before strings reads through it. extendedLeftOut is
  // read only when present, so a missing one leaves marked false while one of another kind is an
  // error.
  if (!stringOf(entry, "fileName", fileName, error) ||
      !stringOf(entry, "sizeColumn", size, error) ||
      !stringOf(entry, "description", description, error) ||
      (entry.get("extendedLeftOut") && !boolOf(entry, "extendedLeftOut", marked, error)) ||
      !(lines = arrayOf(entry, "extended", error)) || !strings(*lines, extended, error) ||
      !datesOf(entry, error)) {
    return false;
  }
  list += entryLines(fileName, size, description, marked, extended);
  return true;
}

}  // namespace

// error is written only on failure and not cleared on success, so the caller has to pass it in
// empty.
std::string listTextOfPage(std::string_view page, std::string& error) {
  const ParsedPage parsed = parsePage(page);
  if (!parsed.root) {
    error = parsed.error;
    return "";
  }
  std::string list;
  const std::vector<const HtmlNode*> prefiles = parsed.root->find("pre", "prefiles");
  if (prefiles.size() > 1) {
    error = "more than one pre.prefiles";
    return "";
  }
  for (const HtmlNode* pre : prefiles) {
    // The page ends its lines with LF, the list with CR LF, so the page's form is built alongside.
    // It equals the text of the pre only if one LF follows each line and nothing else stands
    // between them.
    std::string shown;
    for (const HtmlNode* line : pre->find("span", "line")) {
      list += line->textContent() + "\r\n";
      shown += line->textContent() + "\n";
    }
    if (shown != pre->textContent()) {
      error = "prefile text outside its lines";
      return "";
    }
  }
  for (const HtmlNode* section : parsed.root->find("section", "base")) {
    if (!sectionLines(*section, list, error)) return "";
  }
  return list;
}

std::string listTextOfDocument(std::string_view document, std::string& error) {
  const ParsedJson parsed = parseJson(document);
  if (!parsed.value) {
    error = parsed.error;
    return "";
  }
  const JsonValue& root = *parsed.value;
  std::string list;
  std::vector<std::string> prefileLines;
  const JsonValue* prefiles = arrayOf(root, "prefileLines", error);
  if (!prefiles || !strings(*prefiles, prefileLines, error)) return "";
  for (const std::string& line : prefileLines)
    list += line + "\r\n";
  const JsonValue* board = root.get("board");
  std::string columns;
  if (!board || !stringOf(*board, "columns", columns, error)) return "";
  // headingLines takes only a bool, so without this test an unknown word would be laid out as
  // lengths and points.
  if (columns != "bytes" && columns != "lengthAndPoints") {
    error = "columns " + columns;
    return "";
  }
  const JsonValue* bases = arrayOf(root, "bases", error);
  if (!bases) return "";
  for (const JsonValue& base : bases->items) {
    std::string name;
    bool noRatio = false;
    const JsonValue* entries = nullptr;
    if (!stringOf(base, "name", name, error) || !boolOf(base, "noRatio", noRatio, error) ||
        !(entries = arrayOf(base, "entries", error))) {
      return "";
    }
    // The document holds just a flag, so the mark's text comes from here, with its leading blank.
    // The underline covers the name alone.
    list += headingLines(name, noRatio ? " <No-Ratio>" : "", columns == "bytes");
    for (const JsonValue& entry : entries->items) {
      if (!documentEntryLines(entry, list, error)) return "";
    }
  }
  return list;
}

std::string listFormMismatch(std::string_view form, std::string_view formList,
                             std::string_view textList) {
  std::string error;
  std::string shown;
  if (form == "--utf8") {
    shown = std::string(formList);
  } else if (form == "--html") {
    shown = listTextOfPage(formList, error);
  } else if (form == "--json") {
    shown = listTextOfDocument(formList, error);
  } else {
    return "no such form: " + std::string(form);
  }
  // After a reader's error shown is empty; comparing it would hide the real reason behind a
  // difference at byte 0.
  if (!error.empty()) return std::string(form) + ": " + error;
  std::string bytes;
  if (!boardBytesOf(shown, bytes)) return std::string(form) + ": a character that is no glyph";
  std::string expected(textList);
  for (char& c : expected) {
    if (c == '\0') c = ' ';
  }
  if (bytes == expected) return "";
  // When one list is the start of the other, the loop ends at the shorter one's end: "abc" against
  // "abcd" gives 3 and an empty first excerpt. As at never passes either size, both substr calls
  // are in range.
  std::size_t at = 0;
  while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at])
    ++at;
  return std::string(form) + " shows another text from byte " + std::to_string(at) + " on:\n" +
         bytes.substr(at, 200) + "\ninstead of:\n" + expected.substr(at, 200);
}

}  // namespace veldir::testing
