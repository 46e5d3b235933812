/*
 * Exercises the fixed-capacity string mostly at capacity 5, where cuts are easy to see. The cases
 * concentrate on the edges: text that overflows, 1-based positions of 0 or past the end, and
 * counts larger than what remains. Out-of-range arguments must yield a defined result, not an
 * error.
 */
#include "base/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace veldir {
namespace {

using Five = ShortString<5>;

TEST(ShortStringTest, StoringPastCapacityKeepsTheFirstCharacters) {
  EXPECT_EQ(Five("abcdefgh").view(), "abcde");
  EXPECT_EQ(Text(std::string(200, 'x')).length(), 160u);
  EXPECT_EQ(Five(ShortString<9>("123456789")).view(), "12345");
  Five s("abc");
  // Three characters leave room for two, so only "de" of "defg" is kept.
  s.append("defg");
  EXPECT_EQ(s.view(), "abcde");
}

TEST(ShortStringTest, AtCountsFromOneAndIsZeroOutside) {
  const Five s("abc");
  EXPECT_EQ(s.at(1), 'a');
  EXPECT_EQ(s.at(3), 'c');
  EXPECT_EQ(s.at(0), 0);
  EXPECT_EQ(s.at(4), 0);
}

TEST(ShortStringTest, Insert) {
  struct Case {
    const char* text;
    std::size_t position;
    const char* inserted;
    const char* expected;
  };
  // The cut falls on the end of the joined result: "WXYZ" at 2 in "abc" fills the five places
  // after "a" and pushes out "bc".
  const Case cases[] = {
      {"abc", 1, "X", "Xabc"},    {"abc", 2, "XY", "aXYbc"},   {"abc", 4, "X", "abcX"},
      {"abc", 9, "X", "abcX"},    {"abc", 0, "X", "Xabc"},     {"abcd", 2, "XY", "aXYbc"},
      {"abcde", 1, "X", "Xabcd"}, {"abc", 2, "WXYZ", "aWXYZ"}, {"", 1, "", ""},
  };
  for (const Case& c : cases) {
    Five s(c.text);
    s.insert(c.position, c.inserted);
    EXPECT_EQ(s.view(), c.expected) << c.text << " at " << c.position;
  }
  Five self("ab");
  // The argument views the string being changed; the result joins "a", "ab" and "b", which works
  // only because it is built in a separate buffer first.
  self.insert(2, self.view());
  EXPECT_EQ(self.view(), "aabb");
}

TEST(ShortStringTest, Erase) {
  struct Case {
    std::size_t position;
    std::size_t count;
    const char* expected;
  };
  const Case cases[] = {
      {1, 1, "bcde"},  {2, 2, "ade"},   {4, 9, "abc"},   {5, 1, "abcd"},
      {6, 1, "abcde"}, {0, 1, "abcde"}, {2, 0, "abcde"},
  };
  for (const Case& c : cases) {
    Five s("abcde");
    s.erase(c.position, c.count);
    EXPECT_EQ(s.view(), c.expected) << c.position << "," << c.count;
  }
}

TEST(ShortStringTest, SubstrFindSetTruncate) {
  const Five s("abcab");
  EXPECT_EQ(s.substr(2, 3).view(), "bca");
  EXPECT_EQ(s.substr(4, 9).view(), "ab");
  EXPECT_EQ(s.substr(6, 1).view(), "");
  EXPECT_EQ(s.substr(0, 2).view(), "ab");
  EXPECT_EQ(s.find("ab"), 1u);
  EXPECT_EQ(s.find("ca"), 3u);
  EXPECT_EQ(s.find("x"), 0u);
  Five t("abc");
  t.set(2, 'X');
  // Position 4 is within the capacity but past the text, so nothing may change.
  t.set(4, 'Y');
  EXPECT_EQ(t.view(), "aXc");
  t.truncate(9);
  EXPECT_EQ(t.view(), "aXc");
  t.truncate(1);
  EXPECT_EQ(t.view(), "a");
}

TEST(ShortStringTest, AssignFieldCopiesTheWholeFieldAndKeepsTheLength) {
  const std::uint8_t field[5] = {'w', 'h', 'o', 'l', 'e'};
  const struct {
    std::size_t length;
    std::string_view text;
  } cases[] = {{0, ""}, {3, "who"}, {5, "whole"}, {200, "whole"}};
  // Length 200 is cut to 5, while the shorter lengths leave field bytes in storage beyond the
  // text; the append must then overwrite those, giving "who!" for length 3.
  for (const auto& c : cases) {
    Five s("xy");
    s.assignField(field, c.length);
    EXPECT_EQ(s.view(), c.text) << c.length;
    EXPECT_EQ(std::string_view(s.storage().data(), s.storage().size()), "whole");
    s.append('!');
    EXPECT_EQ(s.view(), c.length < 5 ? std::string(c.text) + "!" : "whole");
  }
}

}  // namespace
}  // namespace veldir
