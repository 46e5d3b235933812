/*
 * Tests the escaping of board bytes and of given texts for web pages and JSON strings. Some tests
 * compare the output with the exact markup expected; others make a round trip, setting the output
 * into a small page or a quoted JSON string, parsing it and comparing the result with the glyphs.
 * Given texts pass through givenText first, because the UTF-8 writers expect text without control
 * characters.
 */
#include "listing/markup_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/cp437.h"
#include "support/html_document.h"
#include "support/json_value.h"

namespace veldir {
namespace {

// The text goes in twice, as a double-quoted attribute value and as element content, and is not
// escaped here, so callers pass it already escaped.
std::string pageWithText(const std::string& text) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"/><title>t</title></head><body><p "
         "title=\"" +
         text + "\">" + text + "</p></body></html>";
}

TEST(MarkupText, EveryByteReadsBackAsItsGlyphInAPageAndInAJsonString) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string glyph(cp437Glyph(static_cast<std::uint8_t>(b)));

    std::string html;
    // Three bytes are fewer than eight, so putHtmlText looks each one up in the table instead of
    // testing a whole word.
    appendHtmlText(html, byte + "x" + byte);
    const testing::ParsedPage page = testing::parsePage(pageWithText(html));
    ASSERT_TRUE(page.root) << "byte " << b << ": " << page.error;
    const testing::HtmlNode& p = *page.root->find("p").at(0);
    EXPECT_EQ(p.textContent(), glyph + "x" + glyph) << "byte " << b;
    EXPECT_EQ(p.attribute("title"), glyph + "x" + glyph) << "byte " << b;

    std::string json = "\"";
    appendJsonText(json, byte + "x" + byte);
    json += "\"";
    const testing::ParsedJson value = testing::parseJson(json);
    ASSERT_TRUE(value.value) << "byte " << b << ": " << value.error;
    EXPECT_EQ(value.value->text, glyph + "x" + glyph) << "byte " << b;
  }
}

TEST(MarkupText, FindsWhatItMustEscapeAtEveryPlaceOfALongerText) {
  // Texts of eight bytes and more are tested a word at a time: every byte at every place of
  // texts of 8, 9, 16 and 17 bytes must come out as when it stands alone.
  for (const std::size_t length : {8u, 9u, 16u, 17u}) {
    // With 9 bytes the loop reads only the word at 0, so place 8 is seen only through the last
    // word, read from place 1. With 17 bytes the words start at 9, 0 and 8.
    for (std::size_t at = 0; at < length; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string bytes(length, 'a');
        bytes[at] = static_cast<char>(b);
        std::string alone;
        // A one-byte text takes the table lookup, which makes it the reference for the word test;
        // the filler 'a' stands for itself in both forms.
        appendHtmlText(alone, std::string(1, static_cast<char>(b)));
        std::string html;
        appendHtmlText(html, bytes);
        ASSERT_EQ(html, std::string(at, 'a') + alone + std::string(length - at - 1, 'a'))
            << "byte " << b << " at " << at << " of " << length;
        alone.clear();
        appendJsonText(alone, std::string(1, static_cast<char>(b)));
        std::string json;
        appendJsonText(json, bytes);
        ASSERT_EQ(json, std::string(at, 'a') + alone + std::string(length - at - 1, 'a'))
            << "byte " << b << " at " << at << " of " << length;
      }
    }
  }
}

TEST(MarkupText, EscapesOnlyWhatItsFormMust) {
  // Input that already looks escaped is escaped again: "&amp;" becomes "&amp;amp;" on a page. The
  // byte 3 literal ends before the "1" because a hex escape would take in that digit too.
  const struct {
    std::string bytes;
    std::string html;
    std::string json;
  } cases[] = {
      {"plain text 123", "plain text 123", "plain text 123"},
      {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;", "<b>&amp;</b>"},
      {"\"'\\", "&quot;&#39;\\", "\\\"'\\\\"},
      {"\x03"
       "1\xC4",
       "\u2665"
       "1\u2500",
       "\u2665"
       "1\u2500"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // The "(" already in the string must survive the append; for the empty text it is all that
    // remains.
    std::string html = "(";
    appendHtmlText(html, c.bytes);
    EXPECT_EQ(html, "(" + c.html) << c.bytes;
    std::string json = "(";
    appendJsonText(json, c.bytes);
    EXPECT_EQ(json, "(" + c.json) << c.bytes;
  }
}

// The choice falls on the whole text: U+00E9 is the bytes C3 A9, and the FF later on turns them
// into two glyphs, U+251C and U+2310. The cut flag matters only where the bytes end inside a
// character.
TEST(MarkupText, AGivenTextIsUtf8WhereItIsValidAndCodePage437Otherwise) {
  const struct {
    const char* name;
    std::string bytes;
    bool cut;
    std::string text;
  } cases[] = {
      {"ASCII", "The Copper Lantern", false, "The Copper Lantern"},
      {"UTF-8 letters", "Caf\u00E9 \u00C4rger \u263A \U0001F600", false,
       "Caf\u00E9 \u00C4rger \u263A \U0001F600"},
      {"code page 437 bytes", "Caf\x82 \x8E", false, "Caf\u00E9 \u00C4"},
      {"one byte that is no UTF-8 makes all of it code page 437", "\u00E9 \xFF", false,
       "\u251C\u2310 \u00A0"},
      {"an overlong form", "\xC0\xAF", false, "\u2514\u00BB"},
      {"a surrogate", "\xED\xA0\x80", false, "\u03C6\u00E1\u00C7"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, "\u2320\u00C9\u00C7\u00C7"},
      {"a character cut short by the argument's cut is dropped", "ab\xE2\x98", true, "ab"},
      {"the same without a cut is no UTF-8", "ab\xE2\x98", false, "ab\u0393\u00FF"},
      {"ASCII control characters as their glyphs", "a\x01\x1B\x7F\tb", false,
       "a\u263A\u2190\u2302\u25CBb"},
      {"C1 controls and noncharacters replaced", "a\u0085\uFDD0\uFFFE\U0010FFFFb", false,
       "a\uFFFD\uFFFD\uFFFD\uFFFDb"},
      {"empty", "", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(givenText(c.bytes, c.cut), c.text) << c.name;
  }
}

TEST(MarkupText, AGivenTextReadsBackFromAPageAndAJsonString) {
  const std::string text = givenText("<b>\"Fish & Chips\"</b> 'n' \\ \u00E9\x01", false);
  std::string html;
  appendHtmlUtf8(html, text);
  const testing::ParsedPage page = testing::parsePage(pageWithText(html));
  ASSERT_TRUE(page.root) << page.error;
  EXPECT_EQ(page.root->find("p").at(0)->textContent(), text);
  EXPECT_EQ(page.root->find("p").at(0)->attribute("title"), text);
  // The tags in the text were read as characters, so the page holds no b element.
  EXPECT_TRUE(page.root->find("b").empty());
  std::string json = "\"";
  appendJsonUtf8(json, text);
  json += "\"";
  const testing::ParsedJson value = testing::parseJson(json);
  ASSERT_TRUE(value.value) << value.error;
  EXPECT_EQ(value.value->text, text);
}

}  // namespace
}  // namespace veldir
