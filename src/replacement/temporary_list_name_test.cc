#include "replacement/temporary_list_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace veldir {
namespace {

constexpr std::uint64_t kPosixHighest = 2147483647;    // a pid_t
constexpr std::uint64_t kWindowsHighest = 4294967295;  // a DWORD

TEST(TemporaryListName, IsFormedInItsOneForm) {
  struct Case {
    std::string formed;
    std::string expected;
  };
  const Case cases[] = {
      {temporaryListLeaf(4321, 0x2dd3b3d4), ".veldir-4321-2dd3b3d4.tmp"},
      {temporaryListLeaf(1, 0), ".veldir-1-0.tmp"},
      {temporaryListLeaf(kWindowsHighest, 0xffffffffffffffff),
       ".veldir-4294967295-ffffffffffffffff.tmp"},
      {temporaryCopyLeaf(1234, 0xabc), ".veldir-1234-abc.copy.tmp"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.formed, c.expected);
}

TEST(TemporaryListName, EveryFormedNameIsReadBackButTheCopysName) {
  struct Case {
    std::uint64_t process;
    std::uint64_t unique;
  };
  const Case cases[] = {{1, 0},
                        {17, 0xff},
                        {4321, 0x2dd3b3d4},
                        {kPosixHighest, 1},
                        {kWindowsHighest, 0xffffffffffffffff}};
  for (const Case& c : cases) {
    const std::string leaf = temporaryListLeaf(c.process, c.unique);
    EXPECT_EQ(temporaryListProcess(leaf, kWindowsHighest), c.process) << leaf;
    const std::string copy = temporaryCopyLeaf(c.process, c.unique);
    EXPECT_EQ(temporaryListProcess(copy, kWindowsHighest), std::nullopt) << copy;
  }
}

// Only a name of the temporary list's own form is ever taken for a killed run's: anything else
// in the folder (the sysop's files, a name that merely starts alike, the copy of a list) is
// never removed, and no name yields a process of 0 (a group on POSIX systems) or one the system
// cannot have.
TEST(TemporaryListName, ReadsTheProcessOnlyFromItsOwnForm) {
  struct Case {
    std::string leaf;
    std::uint64_t highest;
    std::optional<std::uint64_t> process;
  };
  const Case cases[] = {
      {".veldir-17-ff.tmp", kPosixHighest, 17},
      {".veldir-1234-1a2b3c4d1.tmp", kWindowsHighest, 1234},
      {".veldir-32-0.tmp", kWindowsHighest, 32},
      {".veldir-0017-ff.tmp", kPosixHighest, 17},
      {".veldir-2147483647-0.tmp", kPosixHighest, kPosixHighest},
      {".veldir-2147483648-ff.tmp", kPosixHighest, std::nullopt},
      {".veldir-2147483648-ff.tmp", kWindowsHighest, 2147483648},
      {".veldir-4294967295-f.tmp", kWindowsHighest, kWindowsHighest},
      {".veldir-4294967296-f.tmp", kWindowsHighest, std::nullopt},
      {".veldir-00000000017-f.tmp", kWindowsHighest, std::nullopt},  // more than 10 digits
      {".veldir-99999999999999999999-ff.tmp", kWindowsHighest, std::nullopt},
      {".veldir-0-ff.tmp", kWindowsHighest, std::nullopt},
      {".veldir-17-ff.tmp.old", kPosixHighest, std::nullopt},
      {".veldir-12-1.tmp.bak", kWindowsHighest, std::nullopt},
      {".veldir-12-1.copy.tmp", kWindowsHighest, std::nullopt},
      {"veldir-17-ff.tmp", kPosixHighest, std::nullopt},
      {".veldir-17-FF.tmp", kPosixHighest, std::nullopt},  // the builds write small letters
      {".veldir-12-1g.tmp", kWindowsHighest, std::nullopt},
      {".veldir-17-.tmp", kPosixHighest, std::nullopt},
      {".veldir--ff.tmp", kPosixHighest, std::nullopt},
      {".veldir-17.tmp", kPosixHighest, std::nullopt},
      {".veldir-1x-ff.tmp", kPosixHighest, std::nullopt},
      {".veldir-x12-1.tmp", kWindowsHighest, std::nullopt},
      {".veldir-17-ff-1.tmp", kPosixHighest, std::nullopt},
      {".veldir-.tmp", kWindowsHighest, std::nullopt},
      {".veldir-tmp", kWindowsHighest, std::nullopt},
      {"", kWindowsHighest, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(temporaryListProcess(c.leaf, c.highest), c.process)
        << c.leaf << " up to " << c.highest;
  }
}

}  // namespace
}  // namespace veldir
