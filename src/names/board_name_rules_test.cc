#include "names/board_name_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "names/board_name_text.h"
#include "platform/system_names.h"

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

/// One folder, and what each component finds in it by the rule, and by which step: the steps'
/// order is where a merge of rules would hide a fault.
TEST(BoardNameRules, EachComponentMatchesByTheFirstStepThatFindsIt) {
  const FolderIndex index({"GENERAL.DIR", "general.dir", "General.Dir", "GENERALF.DIR", "notes.txt",
                           "DATA", "data.", "uploads.dat", "LONGNAME.TEX"});
  struct Case {
    const char* component;
    std::optional<std::string> entry;
    NameRule rule;
    bool byCase;
  };
  const Case cases[] = {
      {"general.dir", "general.dir", NameRule::kExact, false},      // exact beats its case twins
      {"GENERAL.dir", "GENERAL.DIR", NameRule::kLetterCase, true},  // the first in byte order
      {"NOTES.TXT", "notes.txt", NameRule::kLetterCase, true},
      {"GENERALFILES.DIR", "GENERALF.DIR", NameRule::kShortForm, false},  // cut to 8.3
      {"generalfiles.dir", "GENERALF.DIR", NameRule::kShortForm, true},   // cut, then by case
      {"LONGNAME.TEXT", "LONGNAME.TEX", NameRule::kShortForm, false},     // the extension cut to 3
      {"GENERALFILES.DIR.OLD", std::nullopt, NameRule::kExact, false},    // two dots: no 8.3 form
      {"GENERAL FILES.DIR", std::nullopt, NameRule::kExact, false},       // a blank: none either
      {"data.", "data.", NameRule::kExact, false},  // as it stands before its dots are dropped
      {"DATA..", "DATA", NameRule::kTrailingDots, false},
      {"DATA.", "DATA", NameRule::kTrailingDots, false},  // before its case twin "data."
      {"uploads.dat. ", "uploads.dat", NameRule::kTrailingDots, false},
      {"UPLOADS.DAT.", "uploads.dat", NameRule::kTrailingDots, true},
      {"GENERALFILES.DIR.", "GENERALF.DIR", NameRule::kTrailingDots, false},
      {"Data ", "DATA", NameRule::kTrailingDots, true},  // without the blank, then by case
      {"MISSING.DAT", std::nullopt, NameRule::kExact, false},
      {"MISSING.DAT.", std::nullopt, NameRule::kExact, false},
  };
  for (const Case& c : cases) {
    const std::optional<ComponentMatch> match = matchComponent(c.component, IndexedFolder(index));
    ASSERT_EQ(match.has_value(), c.entry.has_value()) << '"' << c.component << '"';
    if (!match) continue;
    EXPECT_EQ(match->entry, *c.entry) << c.component;
    EXPECT_EQ(match->rule, c.rule) << c.component;
    EXPECT_EQ(match->byCase, c.byCase) << c.component;
  }
}

/// An entry yet to be made, counted among a folder's entries (what the list file's guard asks),
/// takes its place in the rule as an entry that is there would.
TEST(BoardNameRules, AnEntryYetToBeMadeTakesItsPlaceInTheRule) {
  const FolderIndex index({"NOTES.TXT", "GENERAL.DIR"});
  struct Case {
    const char* component;
    const char* extra;
    std::optional<std::string> entry;
  };
  const Case cases[] = {
      {"notes.txt", "notes.txt", "notes.txt"},  // exact: the entry made
      {"notes.TXT", "notes.txt", "NOTES.TXT"},  // by case: NOTES.TXT is first in byte order
      {"NoTeS.txt", "aaa", "NOTES.TXT"},        // an extra that folds to something else
      {"new.dat", "NEW.DAT", "NEW.DAT"},        // the only case match
      {"NEWFILESLIST.DAT", "NEWFILES.DAT", "NEWFILES.DAT"},  // its 8.3 form
      {"NEW.DAT.", "NEW.DAT", "NEW.DAT"},                    // without its dots
      {"GENERAL.DIR.", "general.dir", "GENERAL.DIR"},        // without its dots, as it stands
      {"OTHER.DAT", "NEW.DAT", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ComponentMatch> match =
        matchComponent(c.component, IndexedFolder(index, c.extra));
    ASSERT_EQ(match.has_value(), c.entry.has_value()) << c.component << " / " << c.extra;
    if (match) {
      // The same entry as the system names entries: on Windows, one equal to it but for case.
      EXPECT_TRUE(sameSystemEntry(match->entry, *c.entry))
          << c.component << " / " << c.extra << ": " << match->entry;
    }
  }
  // Over a folder that holds the entry alone: whether any form of the name can reach it at all.
  EXPECT_TRUE(matchComponent("generalfiles.dir.", IndexedFolder::holdingOnly("GENERALF.DIR")));
  EXPECT_FALSE(matchComponent("general.dir", IndexedFolder::holdingOnly("GENERALF.DIR")));
  EXPECT_EQ(matchComponent("A.DAT", IndexedFolder::holdingOnly("A.DAT"))->rule, NameRule::kExact);
}

/// A folder that may be searched but not read: the names as they stand that the system has,
/// asked one by one.
class SearchedOnly {
 public:
  explicit SearchedOnly(std::set<std::string> names) : names_(std::move(names)) {}
  bool indexed() const { return false; }
  std::optional<FolderHit> find(std::string_view form) const {
    asked.emplace_back(form);
    if (!names_.contains(std::string(form))) return std::nullopt;
    return FolderHit{form, true};
  }
  mutable std::vector<std::string> asked;

 private:
  std::set<std::string> names_;
};

TEST(BoardNameRules, AFolderThatCannotBeListedFindsNamesAsTheyStandOnly) {
  const SearchedOnly folder({"NOTES.TXT", "DATA", "GENERALF.DIR"});
  EXPECT_EQ(matchComponent("NOTES.TXT", folder)->rule, NameRule::kExact);
  const std::optional<ComponentMatch> trimmed = matchComponent("DATA. ", folder);
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(trimmed->entry, "DATA");
  EXPECT_EQ(trimmed->rule, NameRule::kTrailingDots);
  folder.asked.clear();
  EXPECT_FALSE(matchComponent("notes.txt", folder));         // no letter case
  EXPECT_FALSE(matchComponent("GENERALFILES.DIR", folder));  // no 8.3 form
  EXPECT_EQ(folder.asked, (std::vector<std::string>{"notes.txt", "GENERALFILES.DIR"}));
}

}  // namespace
}  // namespace veldir