#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldir::testing {

/// One node of a web page: an element (its name, its attributes in order, its children) or a
/// text (its characters, character references resolved).
struct HtmlNode {
  bool isText = false;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<HtmlNode> children;
  std::string text;

  /// The value of the attribute, if the element has it.
  std::optional<std::string> attribute(std::string_view attributeName) const;
  /// True when the class attribute names cls.
  bool hasClass(std::string_view cls) const;
  /// Every text below the node, in document order.
  std::string textContent() const;
  /// The elements below the node (not the node itself), in document order, that have the name
  /// (any name when empty) and the class (any when empty).
  std::vector<const HtmlNode*> find(std::string_view elementName, std::string_view cls = "") const;
};

/// A page read by parsePage: its root element, or what is wrong and where.
struct ParsedPage {
  std::optional<HtmlNode> root;
  std::string error;
};

/// Reads a page strictly, as the subset of HTML5 that an XML parser reads the same way (what a
/// page must be to mean the same to every parser): "<!DOCTYPE html>" and one html element holding
/// a head (with <meta charset="utf-8"/> and a title) and a body; valid UTF-8 with no control
/// character but tab, line feed and carriage return, no noncharacter; lower-case names;
/// attribute values in double quotes, none twice; "&" only in a reference (&amp; &lt; &gt;
/// &quot; &apos; or a numeric one of a character allowed in text), "<" only in markup; every
/// element but a void one (meta, link, br, hr, img, input, wbr) closed by its own end tag, a void
/// one never; the style and script elements holding neither "<" nor "&"; and the content rules
/// where an HTML parser would build another tree: table parts only where they belong (no text in a
/// table, tbody, thead, tfoot or tr but blanks), no block (div, p, pre, table, section, nav,
/// main, header, footer, h1 to h6, ul, ol) inside a p, a heading or inline element, and no pre
/// whose text starts with a line feed.
ParsedPage parsePage(std::string_view page);

}  // namespace veldir::testing
