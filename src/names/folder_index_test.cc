#include "names/folder_index.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace veldir {
namespace {

using Views = std::vector<std::string_view>;

TEST(FolderIndexTest, LooksNamesUpExactlyThenByCase) {
  const FolderIndex index({"uploads.dat", "S0000001.DIR", "readme", "README", "ReadMe", "Zeta", "a",
                           "B", "b.txt", "\xC4name", "\xE4name"});
  const struct {
    const char* name;
    bool contained;
    std::optional<std::string_view> found;
    Views caseMatches;
  } cases[] = {
      {"uploads.dat", true, "uploads.dat", {"uploads.dat"}},
      {"UPLOADS.DAT", false, "uploads.dat", {"uploads.dat"}},
      {"s0000001.dir", false, "S0000001.DIR", {"S0000001.DIR"}},
      // Names equal but for case: the exact one first, else the first in byte order.
      {"ReadMe", true, "ReadMe", {"README", "ReadMe", "readme"}},
      {"rEADME", false, "README", {"README", "ReadMe", "readme"}},
      {"A", false, "a", {"a"}},
      {"b", false, "B", {"B"}},
      {"B.TXT", false, "b.txt", {"b.txt"}},
      // Only ASCII letters fold: bytes past 127 must match as they are.
      {"\xC4name", true, "\xC4name", {"\xC4name"}},
      {"\xC4NAME", false, "\xC4name", {"\xC4name"}},
      {"\xE4NAME", false, "\xE4name", {"\xE4name"}},
      {"missing", false, std::nullopt, {}},
      {"readm", false, std::nullopt, {}},
      {"readmee", false, std::nullopt, {}},
      {"", false, std::nullopt, {}},
  };
  EXPECT_EQ(index.size(), 11u);
  for (const auto& c : cases) {
    EXPECT_EQ(index.contains(c.name), c.contained) << c.name;
    EXPECT_EQ(index.find(c.name), c.found) << c.name;
    EXPECT_EQ(index.caseMatches(c.name), c.caseMatches) << c.name;
  }
}

TEST(FolderIndexTest, NamesOfEveryLengthAreKeptWhole) {
  // Lengths on both sides of where a length takes a second byte and a third, in a folder with
  // and without a pair of names equal but for case (the block built as the names come, or group
  // by group).
  for (const bool twins : {false, true}) {
    std::vector<std::string> names;
    for (const std::size_t length : {1u, 127u, 128u, 300u, 16383u, 16384u, 20000u})
      names.push_back(std::string(length - 1, 'n') + "A");
    if (twins) names.insert(names.begin() + 3, {"twin", "TWIN"});
    const FolderIndex index(names);
    EXPECT_EQ(index.size(), names.size());
    for (const std::string& name : names) {
      ASSERT_TRUE(index.contains(name)) << name.size();
      std::string lower = name;
      lower.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(lower.back())));
      if (name == "twin") continue;
      EXPECT_FALSE(index.contains(lower)) << name.size();
      EXPECT_EQ(index.find(lower), std::optional<std::string_view>(name)) << name.size();
    }
    if (twins) {
      EXPECT_EQ(index.find("Twin"), std::optional<std::string_view>("TWIN"));
    }
  }
}

TEST(FolderIndexTest, AnEmptyFolderFindsNothing) {
  const FolderIndex empty(std::vector<std::string>{});
  const FolderIndex unset;
  for (const FolderIndex* index : {&empty, &unset}) {
    EXPECT_EQ(index->size(), 0u);
    EXPECT_FALSE(index->contains("a"));
    EXPECT_EQ(index->find("a"), std::nullopt);
    EXPECT_TRUE(index->caseMatches("a").empty());
  }
}

/// The names of a large board's data folder: directory files S0000000.DIR on, in the case given.
std::vector<std::string> directoryNames(std::size_t count, bool lowerCase) {
  std::vector<std::string> names;
  char name[16];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, lowerCase ? "s%07zu.dir" : "S%07zu.DIR", i);
    names.emplace_back(name);
  }
  return names;
}

TEST(FolderIndexTest, EveryNameOfALargeFolderIsFoundAndAKeptEntryTakesAtMost40Bytes) {
  // The counts straddle the table's growth: just below, at and above a doubling.
  for (const std::size_t count : {3u, 12288u, 12289u, 100000u}) {
    const std::vector<std::string> names = directoryNames(count, true);
    const FolderIndex index(names);
    EXPECT_LE(index.heapBytes(), 40u * names.size()) << count;
    const std::vector<std::string> upper = directoryNames(count, false);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(index.contains(names[i])) << names[i];
      ASSERT_FALSE(index.contains(upper[i])) << upper[i];
      ASSERT_EQ(index.find(upper[i]), std::optional<std::string_view>(names[i])) << upper[i];
    }
    EXPECT_FALSE(index.contains("s9999999.dir"));
  }
}

}  // namespace
}  // namespace veldir
