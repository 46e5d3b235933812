#include "platform/listed_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veldir {
namespace {

TEST(ListedNamesTest, GivesEveryNameInByteOrderAtItsExactSize) {
  // Names of every length a system gives, enough of them to fill several blocks, one longer
  // than a block, twins and bytes past 127.
  std::vector<std::string> many;
  for (std::size_t i = 0; i < 3000; ++i)
    many.push_back(std::string(1 + i % 300, static_cast<char>('A' + i % 26)) + std::to_string(i));
  const struct {
    const char* what;
    std::vector<std::string> names;
  } cases[] = {
      {"none", {}},
      {"one", {"UPLOADS.DAT"}},
      {"byte order", {"b", "\xE9t\xE9", "a", "B", "Z.DAT", "a"}},
      {"longer than a block", {"x", std::string(40000, 'L'), "y"}},
      {"many", many},
  };
  for (const auto& c : cases) {
    ListedNames listed;
    for (const std::string& name : c.names)
      listed.add(name);
    EXPECT_EQ(listed.size(), c.names.size()) << c.what;
    std::vector<std::string> expected = c.names;
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> names = listed.takeSorted();
    EXPECT_EQ(names, expected) << c.what;
    EXPECT_EQ(names.capacity(), names.size()) << c.what;
    EXPECT_EQ(listed.size(), 0u) << c.what;
    EXPECT_TRUE(listed.takeSorted().empty()) << c.what;
  }
}

}  // namespace
}  // namespace veldir
