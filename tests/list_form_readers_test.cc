// The strict readers that the tests of the list's forms read pages and documents with: each must
// refuse what a parser of its format would refuse or read otherwise, or a page that holds a raw
// board byte could pass for well formed.

#include <gtest/gtest.h>

#include <string>

#include "support/html_document.h"
#include "support/json_value.h"
#include "support/utf8_text.h"

namespace veldir {
namespace {

/// A page whose body holds body.
std::string page(const std::string& body) {
  // The refusal cases below share this frame with the well-formed page of the first test, so when
  // one of them is refused, its body is the reason. Only the cases about the doctype, the charset
  // and the style spell out a whole page.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
         "charset=\"utf-8\"/>\n<title>t</title>\n"
         "<style>\np{color:#000}\n</style>\n</head>\n<body>" +
         body + "</body>\n</html>\n";
}

TEST(PageReader, ReadsAWellFormedPage) {
  // The same character is written once in decimal and once in hexadecimal, as 9472 is 0x2500, so
  // both kinds of numeric reference are read.
  const testing::ParsedPage parsed = testing::parsePage(
      page("<p class=\"a b\" title=\"&lt;&quot;\">x &amp; &#9472;&#x2500;&apos;</p>"
           "<table><tbody><tr><td>1</td></tr></tbody></table><pre><span>\nkept</span></pre>"
           "<!-- a comment --><br/>"));
  // Must be an ASSERT: the lines after it dereference root, which is unset when the page is
  // refused.
  ASSERT_TRUE(parsed.root) << parsed.error;
  // The class attribute is "a b", so finding the element by "b" shows that a class is matched as
  // one word of the list, not as the whole value.
  const testing::HtmlNode& p = *parsed.root->find("p", "b").at(0);
  EXPECT_EQ(p.textContent(), "x & \u2500\u2500'");
  EXPECT_EQ(p.attribute("title"), "<\"");
  // The line feed stands inside the span, so it is kept. Right after the pre tag an HTML parser
  // would drop it, which is why that form is among the refused pages below.
  EXPECT_EQ(parsed.root->find("pre").at(0)->textContent(), "\nkept");
}

TEST(PageReader, RefusesWhatAParserWouldReadOtherwiseOrNotAtAll) {
  const struct {
    const char* what;
    // A std::string and not a char pointer, because one case holds byte 0: its length of 8 counts
    // 3 bytes of start tag, the zero and 4 bytes of end tag, where a C string would end at the
    // zero.
    std::string text;
  } cases[] = {
      {"no doctype",
       "<html><head><meta charset=\"utf-8\"/><title>t</title></head><body></body></html>"},
      {"no charset", "<!DOCTYPE html><html><head><title>t</title></head><body></body></html>"},
      {"a bare &", page("<p>a & b</p>")},
      {"an unknown reference", page("<p>&nbsp;</p>")},
      {"a reference to byte 0", page("<p>&#0;</p>")},
      {"a reference to a control", page("<p>&#x1B;</p>")},
      {"a bare <", page("<p>a < b</p>")},
      {"a bare >", page("<p>a > b</p>")},
      {"a < in an attribute", page("<p title=\"<\">a</p>")},
      {"an attribute without quotes", page("<p class=a>a</p>")},
      {"an attribute twice", page("<p class=\"a\" class=\"b\">a</p>")},
      {"an element left open", page("<p><span>a</p>")},
      {"an end tag of another", page("<p>a</span>")},
      {"a void element closed", page("<br></br>")},
      {"an element closing itself", page("<p/>")},
      {"an upper-case name", page("<P>a</P>")},
      {"a row right in a table", page("<table><tr><td>1</td></tr></table>")},
      {"text in a row", page("<table><tbody><tr>x<td>1</td></tr></tbody></table>")},
      {"a cell out of a row", page("<table><tbody><td>1</td></tbody></table>")},
      {"a block in a p", page("<p><div>a</div></p>")},
      {"a heading in a heading", page("<h2><h3>a</h3></h2>")},
      {"a pre that starts with a line feed", page("<pre>\nlost</pre>")},
      {"a < in a style",
       "<!DOCTYPE html><html><head><meta "
       "charset=\"utf-8\"/><title>t</title><style>a<b{}</style></head><body></body></html>"},
      {"a control character", page("<p>\x1B[31m</p>")},
      {"byte 0", page(std::string("<p>\0</p>", 8))},
      {"a C1 control", page("<p>\xC2\x85</p>")},
      {"not UTF-8", page("<p>\xC4</p>")},
      {"an overlong form", page("<p>\xC0\xAF</p>")},
      {"a surrogate", page("<p>\xED\xA0\x80</p>")},
      {"a noncharacter", page("<p>\xEF\xBF\xBE</p>")},
      {"text after the page", page("") + "x"},
  };
  for (const auto& c : cases) {
    const testing::ParsedPage parsed = testing::parsePage(c.text);
    // EXPECT lets the loop go on, so one run names each case that was wrongly accepted.
    EXPECT_FALSE(parsed.root) << c.what;
    EXPECT_NE(parsed.error, "") << c.what;
  }
}

TEST(JsonReader, ReadsValuesAndDecodesTheirStrings) {
  const testing::ParsedJson parsed = testing::parseJson(
      " {\"a\": [1, -0.5e+3, true, false, null], \"s\": \"\\u2500\\ud83d\\ude00\\n\\\"\u263A\"} ");
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_EQ(parsed.value->get("a")->items.size(), 5u);
  // A number's text stays as written, sign and exponent included, so nothing is lost to rounding.
  EXPECT_EQ(parsed.value->get("a")->items[1].text, "-0.5e+3");
  EXPECT_EQ(parsed.value->get("s")->text, "\u2500\U0001F600\n\"\u263A");
}

TEST(JsonReader, RefusesWhatIsNotStrictlyJson) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a raw control character", "\"a\x01\""},
      {"a raw line feed", "\"a\nb\""},
      {"not UTF-8", "\"\xC4\""},
      {"a lone high surrogate", "\"\\ud83d\""},
      {"a lone low surrogate", "\"\\ude00\""},
      {"an unknown escape", "\"\\x41\""},
      {"a key twice", "{\"a\":1,\"a\":2}"},
      {"a trailing comma", "[1,2,]"},
      {"a leading zero", "012"},
      {"a bare word", "nothing"},
      {"two values", "{} {}"},
      {"a string that does not end", "\"abc"},
      {"single quotes", "'a'"},
  };
  for (const auto& c : cases) {
    const testing::ParsedJson parsed = testing::parseJson(c.text);
    // A valid start is not enough: "{} {}" begins with a whole value and must still leave none.
    EXPECT_FALSE(parsed.value) << c.what;
    EXPECT_NE(parsed.error, "") << c.what;
  }
}

TEST(BoardBytesOf, ReadsGlyphsBackAsTheBoardsBytes) {
  std::string bytes;
  // The heart stands for byte 3, the line for 0xC4, the no-break space for 0xFF and the house for
  // 0x7F; ASCII text, carriage return and line feed stand for themselves.
  ASSERT_TRUE(testing::boardBytesOf("A \u2665\u2500\u00A0\r\n\u2302", bytes));
  EXPECT_EQ(bytes, "A \x03\xC4\xFF\r\n\x7F");
  EXPECT_FALSE(testing::boardBytesOf("\u20AC", bytes)) << "the euro sign is no glyph";
  // Byte 1 has a glyph of its own, so the raw byte must fail instead of passing for it.
  EXPECT_FALSE(testing::boardBytesOf("\x01", bytes)) << "a control byte is no glyph";
}

}  // namespace
}  // namespace veldir
