#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "replacement/list_file_posix.h"

namespace veldir {
namespace {

// Only a name of the temporary list's own form is ever taken for a killed run's: anything else
// in the folder (the sysop's files, a name that merely starts alike) is never removed, and no
// name yields a process id that would stand for a group (0) or overflow.
TEST(TemporaryListName, NamesItsProcessOnlyInItsOwnForm) {
  struct Case {
    std::string leaf;
    std::optional<pid_t> process;
  };
  const Case cases[] = {
      {temporaryListLeaf(4321, 0x2dd3b3d4), 4321},
      {temporaryListLeaf(2147483647, 0), 2147483647},
      {".veldir-17-ff.tmp", 17},
      {".veldir-17-ff.tmp.old", std::nullopt},
      {"veldir-17-ff.tmp", std::nullopt},
      {".veldir-17-FF.tmp", std::nullopt},
      {".veldir-17-.tmp", std::nullopt},
      {".veldir--ff.tmp", std::nullopt},
      {".veldir-17.tmp", std::nullopt},
      {".veldir-1x-ff.tmp", std::nullopt},
      {".veldir-17-ff-1.tmp", std::nullopt},
      {".veldir-0-ff.tmp", std::nullopt},
      {".veldir-2147483648-ff.tmp", std::nullopt},
      {".veldir-99999999999999999999-ff.tmp", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(temporaryListProcess(c.leaf), c.process) << c.leaf;
}

}  // namespace
}  // namespace veldir
