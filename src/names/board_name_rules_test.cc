#include "names/board_name_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "names/board_name_text.h"

namespace veldir {
namespace {

/// The 8.3 form of a component from the board's data, taken as the resolver takes it (in the
/// file system's form) and given back as board bytes: the same on both systems.
std::optional<std::string> boardShortForm(const std::string& boardBytes) {
  const std::optional<std::string> cut = shortFormOf(systemFormOf(boardBytes));
  if (!cut) return std::nullopt;
  return boardFormOf(*cut);
}

TEST(BoardNameRules, TheShortFormCountsACharacterForEachBoardByte) {
  struct Case {
    std::string component;
    std::optional<std::string> shortForm;
  };
  const Case cases[] = {
      {"GENERALFILES.DIR", "GENERALF.DIR"},
      {"NOTES.TXT1", "NOTES.TXT"},
      {"GENERAL.DIR", std::nullopt},
      // Bytes of 128 and above past the cut: a character each, cut whole.
      {"ABCDEFG\x8E\x99\x9A.DIR", "ABCDEFG\x8E.DIR"},
      {"ABCDEFG\xB0\xB1.DIR", "ABCDEFG\xB0.DIR"},  // glyphs of three UTF-8 bytes
      {"\x8E\x99\x9A\x8E\x99\x9A\x8E\x99\x9A", "\x8E\x99\x9A\x8E\x99\x9A\x8E\x99"},
      {"NOTES.\x8E\x99\x9A\x8E", "NOTES.\x8E\x99\x9A"},
      {"NOTES\xDB\xDB\xDB\xDB.\xB0\xB1\xB2\xDB", "NOTES\xDB\xDB\xDB.\xB0\xB1\xB2"},
      // Within 8.3 in characters, however many bytes the system's form takes: not cut.
      {"\x8E\x8E\x8E\x8E\x8E\x8E\x8E\x8E.\xB0\xB1\xB2", std::nullopt},
      {"\xC3\x84\xC3\x84.DIR", std::nullopt},
      {"ABCDEF\xC3\x84\xC3\x84", "ABCDEF\xC3\x84"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boardShortForm(c.component), c.shortForm) << c.component;
  }
}

TEST(BoardNameRules, TrailingDotsAndBlanksAreDroppedWhereSomethingIsLeft) {
  struct Case {
    const char* component;
    std::optional<std::string> without;
  };
  const Case cases[] = {
      {"DATA.", "DATA"},      {"DATA ", "DATA"},
      {"DATA. . ..", "DATA"}, {"GENERAL.DIR.", "GENERAL.DIR"},
      {"A B.", "A B"},      // a blank within stays
      {".DATA.", ".DATA"},  // and so do dots in front
      {"DATA", std::nullopt}, {"DATA.DIR", std::nullopt},
      {".", std::nullopt},    {"..", std::nullopt},
      {"...", std::nullopt},  // nothing would be left
      {" . ", std::nullopt},  {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutTrailingDots(c.component), c.without) << '"' << c.component << '"';
  }
}

TEST(BoardNameRules, BoardCharactersAreCountedInTheSystemsForm) {
  const std::string form = systemFormOf("A\x8E\xB0Z");
  EXPECT_EQ(boardCharacterCount(form), 4u);
  EXPECT_EQ(boardFormOf(form.substr(0, boardCharactersSize(form, 2))), "A\x8E");
  EXPECT_EQ(boardFormOf(form.substr(0, boardCharactersSize(form, 3))), "A\x8E\xB0");
  EXPECT_EQ(boardCharactersSize(form, 9), form.size());
  EXPECT_EQ(boardCharactersSize(form, 0), 0u);
}

}  // namespace
}  // namespace veldir
