// The web page's base-name colours as a visitor reads them: the contrast of each of the sixteen
// colours a name's codes can give against what the page draws it on, computed from the style
// sheet in the page itself (WCAG 2 relative luminance), must reach 4.5:1, the AA level for text.
// So must the "new" mark of a page whose entries have dates. And nothing on the page blinks, and
// the browser may skip the sections that are off screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/demo_board.h"
#include "support/html_document.h"
#include "support/in_process_run.h"
#include "support/memory_board.h"
#include "support/written_list.h"

namespace veldir {
namespace {

using testing::HtmlNode;

/// The top-level rules of a style sheet, selector to declarations (property to value); the rules
/// inside an @media block are left out (they apply to print or narrow screens only).
std::map<std::string, std::map<std::string, std::string>> topLevelRules(const std::string& css) {
  std::map<std::string, std::map<std::string, std::string>> rules;
  std::size_t at = 0;
  const auto trim = [](std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
      text.erase(0, 1);
    while (!text.empty() && blank(text.back()))
      text.pop_back();
    return text;
  };
  while (at < css.size()) {
    const std::size_t open = css.find('{', at);
    if (open == std::string::npos) break;
    const std::string selector = trim(css.substr(at, open - at));
    if (selector.starts_with("@")) {
      // Skip the block and every block nested in it.
      int depth = 0;
      std::size_t i = open;
      for (; i < css.size(); ++i) {
        if (css[i] == '{') ++depth;
        if (css[i] == '}' && --depth == 0) break;
      }
      at = i + 1;
      continue;
    }
    const std::size_t close = css.find('}', open);
    const std::string body = css.substr(open + 1, close - open - 1);
    std::size_t from = 0;
    while (from < body.size()) {
      std::size_t end = body.find(';', from);
      if (end == std::string::npos) end = body.size();
      const std::string declaration = body.substr(from, end - from);
      const std::size_t colon = declaration.find(':');
      if (colon != std::string::npos) {
        rules[selector][trim(declaration.substr(0, colon))] = trim(declaration.substr(colon + 1));
      }
      from = end + 1;
    }
    at = close + 1;
  }
  return rules;
}

/// A colour written "#rgb" or "#rrggbb", as its three channels 0 to 255.
std::optional<std::vector<int>> channels(const std::string& colour) {
  if (!colour.starts_with("#")) return std::nullopt;
  const std::string hex = colour.substr(1);
  if (hex.size() != 3 && hex.size() != 6) return std::nullopt;
  std::vector<int> rgb;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string digits = hex.size() == 3 ? std::string(2, hex[i]) : hex.substr(2 * i, 2);
    rgb.push_back(std::stoi(digits, nullptr, 16));
  }
  return rgb;
}

/// WCAG 2 relative luminance.
double luminance(const std::vector<int>& rgb) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

double contrast(const std::vector<int>& a, const std::vector<int>& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The style sheet of the demo board's page.
std::string demoPageStyle() {
  testing::MemoryBoard board(testing::demoBoardDescription());
  testing::InProcessRun run;
  EXPECT_EQ(run.run({"FILES.HTM", "--html"}, board), 0) << run.transcript();
  const testing::ParsedPage page = testing::parsePage(board.readFile("FILES.HTM").value_or(""));
  if (!page.root) {
    ADD_FAILURE() << page.error;
    return "";
  }
  const std::vector<const HtmlNode*> styles = page.root->find("style");
  if (styles.size() != 1) {
    ADD_FAILURE() << "not one style element";
    return "";
  }
  return styles[0]->textContent();
}

TEST(PageColours, EveryNameColourReadsAgainstWhatItIsDrawnOn) {
  const auto rules = topLevelRules(demoPageStyle());
  // A run of a name is a span of class cN in the name bar (the h2 of a base's section): its
  // background is its own where its rule gives one, else the bar's.
  ASSERT_TRUE(rules.contains(".base h2"));
  const std::string bar =
      rules.at(".base h2").count("background") ? rules.at(".base h2").at("background") : "";
  const auto barColour = channels(bar);
  ASSERT_TRUE(barColour) << "the bar's background: " << bar;
  std::cout << "colour  text     behind   contrast\n";
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE("colour " + std::to_string(colour));
    const std::string selector = ".c" + std::to_string(colour);
    ASSERT_TRUE(rules.contains(selector));
    const auto& declarations = rules.at(selector);
    ASSERT_TRUE(declarations.contains("color"));
    const std::string text = declarations.at("color");
    const std::string behind =
        declarations.contains("background") ? declarations.at("background") : bar;
    const auto textColour = channels(text);
    const auto behindColour = channels(behind);
    ASSERT_TRUE(textColour && behindColour) << text << " on " << behind;
    const double ratio = contrast(*textColour, *behindColour);
    char line[80];
    std::snprintf(line, sizeof line, "%6d  %-7s  %-7s  %5.2f\n", colour, text.c_str(),
                  behind.c_str(), ratio);
    std::cout << line;
    EXPECT_GE(ratio, 4.5) << text << " on " << behind;
  }
}

TEST(PageColours, TheNewMarkReadsAgainstItsOwnBackground) {
  const std::string page = testing::writtenList(
      ListForm::kHtml, ListDates::kGiven,
      {{"NEW.ZIP", "A file", testing::listedDates("2027-01-04", "2027-01-04")}});
  const testing::ParsedPage parsed = testing::parsePage(page);
  ASSERT_TRUE(parsed.root) << parsed.error;
  ASSERT_EQ(parsed.root->find("mark").size(), 2u) << "the legend's and the entry's";
  const auto rules = topLevelRules(parsed.root->find("style").at(0)->textContent());
  ASSERT_TRUE(rules.contains("mark"));
  const auto& declarations = rules.at("mark");
  const auto text = channels(declarations.count("color") ? declarations.at("color") : "");
  const auto behind =
      channels(declarations.count("background") ? declarations.at("background") : "");
  ASSERT_TRUE(text && behind) << "the mark's colour and background";
  EXPECT_GE(contrast(*text, *behind), 4.5);
}

TEST(PageColours, NothingOnThePageBlinks) {
  const std::string style = demoPageStyle();
  ASSERT_FALSE(style.empty());
  EXPECT_EQ(style.find("animation"), std::string::npos);
  EXPECT_EQ(style.find("blink"), std::string::npos);
  // A name coded to blink is shown otherwise: bold.
  const auto rules = topLevelRules(style);
  ASSERT_TRUE(rules.contains(".k"));
  EXPECT_EQ(rules.at(".k").count("font-weight") ? rules.at(".k").at("font-weight") : "", "bold");
}

TEST(PageColours, TheBrowserMaySkipTheSectionsOffScreenWithTheirHeightGuessed) {
  const auto rules = topLevelRules(demoPageStyle());
  ASSERT_TRUE(rules.contains(".base"));
  const auto& section = rules.at(".base");
  EXPECT_EQ(section.count("content-visibility") ? section.at("content-visibility") : "", "auto");
  // Guessed from the entries counted for the section, remembered once it has been laid out.
  const std::string size =
      section.count("contain-intrinsic-size") ? section.at("contain-intrinsic-size") : "";
  EXPECT_TRUE(size.starts_with("auto ") && size.find("var(--rows") != std::string::npos) << size;
}

}  // namespace
}  // namespace veldir
