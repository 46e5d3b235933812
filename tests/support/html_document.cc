/*
 * Reads a web page into a tree of nodes, or stops at the first thing that HTML and XML parsers
 * could take differently, and then lets tests search the tree. PageReader makes one pass: it
 * checks the characters of the whole page, reads the doctype, lets element() call itself for
 * nested elements, and checks the head and body last. Its methods share the position at_, the
 * stack open_ of elements not yet ended, and error_, which keeps the first message. Searches
 * return pointers into the tree, so the tree must outlive them.
 */
#include "support/html_document.h"

#include <cstddef>
#include <cstdint>
#include <set>

#include "support/utf8_text.h"

namespace veldir::testing {

namespace {

// Elements without content: element() returns right after their start tag, so a br end tag would
// meet its parent as the open element and be refused.
const std::set<std::string, std::less<>> kVoid = {"meta", "link",  "br", "hr",
                                                  "img",  "input", "wbr"};
// rawText() reads these up to their own end tag, with no child elements, comments or references in
// between.
const std::set<std::string, std::less<>> kRawText = {"style", "script"};
// The elements whose start tag closes an open p in an HTML parser.
const std::set<std::string, std::less<>> kBlocks = {
    "address", "article", "aside", "blockquote", "div", "dl",      "fieldset", "figure", "footer",
    "form",    "h1",      "h2",    "h3",         "h4",  "h5",      "h6",       "header", "hr",
    "main",    "nav",     "ol",    "p",          "pre", "section", "table",    "ul"};
const std::set<std::string, std::less<>> kHeadings = {"h1", "h2", "h3", "h4", "h5", "h6"};
const std::set<std::string, std::less<>> kTableSections = {"thead", "tbody", "tfoot"};
const std::set<std::string, std::less<>> kInHead = {"meta", "title",  "style",
                                                    "link", "script", "base"};

HtmlNode textNode(std::string text) {
  HtmlNode node;
  node.isText = true;
  node.text = std::move(text);
  return node;
}

bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
}

/// A code point that may stand in the page's text.
bool allowedCharacter(char32_t c) {
  if (c == '\t' || c == '\n' || c == '\r') return true;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  // The mask finds the last two code points of each plane: for U+1FFFF, 0x1FFFF & 0xFFFE is
  // 0xFFFE.
  if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;
  return c <= 0x10FFFF;
}

/// The strict reader: recursive descent over the element tree, with the open elements on a stack
/// for the content rules.
class PageReader {
 public:
  explicit PageReader(std::string_view page) : page_(page) {}

  ParsedPage read() {
    ParsedPage parsed;
    // This has to come first: with U+0000 refused here, a '\0' from peek() can only mean the end
    // of the page. Its message already names a byte, and at_ is still 0, so fail() is not used.
    if (!checkCharacters()) {
      parsed.error = error_;
      return parsed;
    }
    if (!eat("<!DOCTYPE html>")) return fail(parsed, "no <!DOCTYPE html> at the start");
    skipSpace();
    HtmlNode root;
    if (!element(root)) return fail(parsed, error_);
    // Only blanks may stand around the root element. Comments are read inside elements only, so
    // one before or after html is refused.
    skipSpace();
    if (at_ != page_.size()) return fail(parsed, "text after the html element");
    if (root.name != "html") return fail(parsed, "the root element is not html");
    if (!checkDocument(root)) return fail(parsed, error_);
    parsed.root = std::move(root);
    return parsed;
  }

 private:
  ParsedPage fail(ParsedPage& parsed, const std::string& what) {
    parsed.error = what + " (at byte " + std::to_string(at_) + ")";
    return parsed;
  }
  // Returns false so that a reader can return the call itself. The first message stays, so the
  // innermost reason survives while the calls unwind.
  bool error(const std::string& what) {
    if (error_.empty()) error_ = what;
    return false;
  }

  /// Valid UTF-8 throughout, and only characters a page may hold.
  bool checkCharacters() {
    for (std::size_t i = 0; i < page_.size();) {
      const std::size_t start = i;
      char32_t c = 0;
      if (!readUtf8(page_, i, c)) return error("not UTF-8 at byte " + std::to_string(start));
      if (!allowedCharacter(c)) {
        return error("a character a page may not hold at byte " + std::to_string(start));
      }
    }
    return true;
  }

  bool more() const { return at_ < page_.size(); }
  char peek(std::size_t ahead = 0) const {
    return at_ + ahead < page_.size() ? page_[at_ + ahead] : '\0';
  }
  // Moves at_ only on a full match, so a caller can try one ending and then another. at_ never
  // passes the end of the page, which substr() needs in order not to throw.
  bool eat(std::string_view text) {
    if (page_.substr(at_, text.size()) != text) return false;
    at_ += text.size();
    return true;
  }
  void skipSpace() {
    while (more() && isSpace(peek()))
      ++at_;
  }

  bool name(std::string& out) {
    if (!isLower(peek())) return error("a name that is not lower case");
    while (isLower(peek()) || isDigit(peek()) || peek() == '-')
      out += page_[at_++];
    return true;
  }

  /// A character reference after "&", appended to out.
  bool reference(std::string& out) {
    const std::size_t end = page_.find(';', at_);
    // The search for ";" runs through the whole page, so the limit keeps a bare & from pairing
    // with a distant one. Ten bytes are enough for the highest code point, whose body #x10FFFF
    // takes 8.
    if (end == std::string_view::npos || end - at_ > 10) return error("a bare &");
    const std::string_view body = page_.substr(at_, end - at_);
    at_ = end + 1;
    static const std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [named, c] : kNamed) {
      if (body == named) {
        out += c;
        return true;
      }
    }
    if (body.size() < 2 || body[0] != '#')
      return error("an unknown reference &" + std::string(body) + ";");
    char32_t c = 0;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return error("a numeric reference without digits");
    for (const char d : digits) {
      int value = -1;
      if (isDigit(d)) value = d - '0';
      if (hex && d >= 'a' && d <= 'f') value = d - 'a' + 10;
      if (hex && d >= 'A' && d <= 'F') value = d - 'A' + 10;
      if (value < 0) return error("a bad digit in a numeric reference");
      // For the body #x41 this gives 4 * 16 + 1 = 65, an A; #65 gives the same in decimal.
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(value);
      // Tested after each digit, so c is at most 0x10FFFF before the next step and the
      // multiplication cannot overflow 32 bits, however many digits follow.
      if (c > 0x10FFFF) return error("a numeric reference past U+10FFFF");
    }
    if (!allowedCharacter(c))
      return error("a numeric reference to a character a page may not hold");
    appendUtf8(out, c);
    return true;
  }

  /// Text up to the next "<", references resolved.
  bool text(std::string& out) {
    while (more() && peek() != '<') {
      // Both allow a ">" in text but XML not after "]]"; the page escapes every one, so a bare
      // one is a board byte that went out as it was.
      if (peek() == '>') return error("a bare > in text");
      if (peek() == '&') {
        ++at_;
        if (!reference(out)) return false;
      } else {
        out += page_[at_++];
      }
    }
    return true;
  }

  // Stops in front of the ">" or "/" that ends the tag and leaves it to element(). Each attribute
  // needs a blank before it, so a="1"b="2" is refused, while blanks before the end of the tag are
  // optional.
  bool attributes(HtmlNode& node) {
    for (;;) {
      const bool spaced = more() && isSpace(peek());
      skipSpace();
      if (peek() == '>' || peek() == '/') return true;
      if (!spaced) return error("attributes not parted by blanks");
      std::string attributeName;
      if (!name(attributeName)) return false;
      // An HTML parser would drop the second one, while an XML parser rejects the page.
      if (node.attribute(attributeName)) return error("the attribute " + attributeName + " twice");
      if (!eat("=\"")) return error("an attribute value not in double quotes");
      std::string value;
      while (more() && peek() != '"') {
        if (peek() == '<') return error("a < in an attribute value");
        if (peek() == '&') {
          ++at_;
          if (!reference(value)) return false;
        } else {
          value += page_[at_++];
        }
      }
      if (!eat("\"")) return error("an attribute value that does not end");
      node.attributes.emplace_back(attributeName, value);
    }
  }

  bool rawText(HtmlNode& node) {
    const std::string close = "</" + node.name + ">";
    const std::size_t end = page_.find(close, at_);
    if (end == std::string_view::npos) return error("no end tag of " + node.name);
    const std::string_view content = page_.substr(at_, end - at_);
    // An HTML parser takes these two characters literally here, an XML parser as markup; without
    // them both see the same text.
    if (content.find_first_of("<&") != std::string_view::npos) {
      return error("a < or & in " + node.name);
    }
    if (!content.empty()) node.children.push_back(textNode(std::string(content)));
    at_ = end + close.size();
    return true;
  }

  // A comment leaves no node, so text on both sides of it becomes two text children.
  bool comment() {
    const std::size_t end = page_.find("-->", at_);
    if (end == std::string_view::npos) return error("a comment that does not end");
    if (page_.substr(at_, end - at_).find("--") != std::string_view::npos) {
      return error("-- in a comment");
    }
    at_ = end + 3;
    return true;
  }

  // Reads one element and all it holds, starting at its "<". Void and raw text elements return
  // before the push to open_, since nothing nests in them. On failure open_ is not unwound,
  // because the whole read ends there.
  bool element(HtmlNode& node) {
    if (!eat("<")) return error("no element");
    if (!name(node.name)) return false;
    if (!attributes(node)) return false;
    // Must run before the element is pushed, so that the back of open_ is its parent and an
    // element is not found inside itself.
    if (!checkPlace(node.name)) return false;
    const bool isVoid = kVoid.count(node.name) != 0;
    if (eat("/>")) {
      if (!isVoid) return error("<" + node.name + "/>: only a void element may close itself");
      return true;
    }
    if (!eat(">")) return error("a start tag that does not end");
    if (isVoid) return true;
    if (kRawText.count(node.name)) return rawText(node);
    open_.push_back(node.name);
    for (;;) {
      if (!more()) return error("no end tag of " + node.name);
      if (eat("</")) {
        std::string closing;
        if (!name(closing)) return false;
        if (!eat(">")) return error("an end tag that does not end");
        if (closing != node.name) return error("</" + closing + "> ends <" + node.name + ">");
        open_.pop_back();
        return true;
      }
      if (eat("<!--")) {
        if (!comment()) return false;
        continue;
      }
      if (peek() == '<') {
        HtmlNode child;
        if (!element(child)) return false;
        node.children.push_back(std::move(child));
        continue;
      }
      HtmlNode child = textNode("");
      if (!text(child.text)) return false;
      // children is still empty when only comments came before, so such a text counts as the first
      // one too.
      if (!checkText(node.name, child.text, node.children.empty())) return false;
      node.children.push_back(std::move(child));
    }
  }

  // Looks through all the open elements, not just the parent, so a div in a span in a p is caught
  // as well.
  bool inside(std::string_view elementName) const {
    for (const std::string& open : open_) {
      if (open == elementName) return true;
    }
    return false;
  }

  /// The content rules for an element that starts where the open elements are.
  bool checkPlace(const std::string& elementName) {
    const std::string parent = open_.empty() ? "" : open_.back();
    if (kBlocks.count(elementName) && inside("p")) return error("<" + elementName + "> in a p");
    if (kHeadings.count(elementName)) {
      for (const std::string& open : open_) {
        if (kHeadings.count(open)) return error("<" + elementName + "> in a heading");
      }
    }
    // An HTML parser ends the open a when another starts, so nested ones would become siblings.
    if (elementName == "a" && inside("a")) return error("<a> in an a");
    const bool tablePart = elementName == "caption" || elementName == "colgroup" ||
                           kTableSections.count(elementName) || elementName == "tr" ||
                           elementName == "td" || elementName == "th";
    // This also refuses a tr right in a table: an HTML parser would put a tbody around it, an XML
    // parser would not.
    if (parent == "table" && !(elementName == "caption" || elementName == "colgroup" ||
                               kTableSections.count(elementName))) {
      return error("<" + elementName + "> right in a table");
    }
    if (kTableSections.count(parent) && elementName != "tr") {
      return error("<" + elementName + "> in a " + parent);
    }
    if (parent == "tr" && elementName != "td" && elementName != "th") {
      return error("<" + elementName + "> in a tr");
    }
    // The tests above start from the parent, this one from the child: it catches a td in a div,
    // whose parent has no rule of its own.
    if (tablePart) {
      const bool placed =
          (elementName == "tr" && kTableSections.count(parent)) ||
          ((elementName == "td" || elementName == "th") && parent == "tr") ||
          (elementName != "tr" && elementName != "td" && elementName != "th" && parent == "table");
      if (!placed) return error("<" + elementName + "> in a " + parent);
    }
    // An HTML parser would end the head at such an element and start the body there.
    if (parent == "head" && !kInHead.count(elementName))
      return error("<" + elementName + "> in the head");
    return true;
  }

  bool checkText(const std::string& parent, const std::string& content, bool first) {
    const bool blank = content.find_first_not_of(" \n\r\t\f") == std::string::npos;
    // Blanks pass, so indentation is allowed, and they stay in the tree as text nodes that
    // checkDocument() and collect() skip.
    if ((parent == "table" || kTableSections.count(parent) || parent == "tr" || parent == "html" ||
         parent == "head") &&
        !blank) {
      return error("text right in a " + parent);
    }
    // An HTML parser drops a line feed right after the pre start tag, while an XML parser keeps
    // it.
    if (parent == "pre" && first && !content.empty() && content[0] == '\n') {
      return error("a pre whose text starts with a line feed");
    }
    return true;
  }

  /// html holds a head (with the charset and a title) and a body, and nothing else.
  bool checkDocument(const HtmlNode& root) {
    std::vector<const HtmlNode*> elements;
    for (const HtmlNode& child : root.children) {
      if (!child.isText) elements.push_back(&child);
    }
    if (elements.size() != 2 || elements[0]->name != "head" || elements[1]->name != "body") {
      return error("html does not hold a head and a body");
    }
    bool charset = false;
    bool title = false;
    for (const HtmlNode& child : elements[0]->children) {
      // Without a charset attribute the lookup gives nullopt, which equals no string. The value is
      // compared exactly, so UTF-8 in capitals does not count.
      if (child.name == "meta" && child.attribute("charset") == "utf-8") charset = true;
      if (child.name == "title") title = true;
    }
    if (!charset) return error("no <meta charset=\"utf-8\"/> in the head");
    if (!title) return error("no title in the head");
    return true;
  }

  std::string_view page_;
  std::size_t at_ = 0;
  std::vector<std::string> open_;
  std::string error_;
};

// Adds a match before going into its children, which gives document order, and searches below
// elements that do not match too. The pointers lead into the children vectors, so they hold only
// while those are left unchanged.
void collect(const HtmlNode& node, std::string_view elementName, std::string_view cls,
             std::vector<const HtmlNode*>& found) {
  for (const HtmlNode& child : node.children) {
    if (child.isText) continue;
    if ((elementName.empty() || child.name == elementName) &&
        (cls.empty() || child.hasClass(cls))) {
      found.push_back(&child);
    }
    collect(child, elementName, cls, found);
  }
}

}  // namespace

std::optional<std::string> HtmlNode::attribute(std::string_view attributeName) const {
  for (const auto& [key, value] : attributes) {
    if (key == attributeName) return value;
  }
  return std::nullopt;
}

// Compares whole words parted by single spaces. For "row odd", at 0 the end is 3 and the word is
// row; at 4 the end is 7 and the word is odd; then at is 8, past the size, and the loop stops. So
// "od" does not match.
bool HtmlNode::hasClass(std::string_view cls) const {
  const std::optional<std::string> classes = attribute("class");
  if (!classes) return false;
  std::size_t at = 0;
  while (at <= classes->size()) {
    const std::size_t end = std::min(classes->find(' ', at), classes->size());
    if (std::string_view(*classes).substr(at, end - at) == cls) return true;
    at = end + 1;
  }
  return false;
}

// Includes the content of style and script elements, which rawText() stored as an ordinary text
// child.
std::string HtmlNode::textContent() const {
  if (isText) return text;
  std::string all;
  for (const HtmlNode& child : children)
    all += child.textContent();
  return all;
}

std::vector<const HtmlNode*> HtmlNode::find(std::string_view elementName,
                                            std::string_view cls) const {
  std::vector<const HtmlNode*> found;
  collect(*this, elementName, cls, found);
  return found;
}

// Each call makes a new reader, since its position, stack and error belong to a single pass.
ParsedPage parsePage(std::string_view page) {
  return PageReader(page).read();
}

}  // namespace veldir::testing
