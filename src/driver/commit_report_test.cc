/*
 * Checks commitLines against a table of commits and exit codes, comparing whole lines and their
 * order.
 */
#include "driver/commit_report.h"

#include <gtest/gtest.h>

namespace veldir {
namespace {

struct CommitCase {
  const char* name;
  ListFileCommit commit;
  int exitCode;
  std::vector<std::string> lines;
};

void PrintTo(const CommitCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kLate =
    "veldir: SIGTERM came after the new list was in place; the run finished as usual";
const std::string kInPlace =
    "veldir: the new list is in place in \"FILES.TXT\"; what failed came after it";

// Exit code 255 gives no line in the first row because no list is in place. With one in place, any
// code but 0 adds the second line, as 5 and 32 show, and a late signal alone leaves it out.
const CommitCase kCases[] = {
    {"nothingBeforeTheCommit", {false, ""}, 255, {}},
    {"aQuietCommit", {true, ""}, 0, {}},
    {"aLateSignal", {true, "SIGTERM"}, 0, {kLate}},
    {"aFailureAfterIt", {true, ""}, 5, {kInPlace}},
    {"both", {true, "SIGTERM"}, 32, {kLate, kInPlace}},
};

class CommitLines : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitLines, SayWhatBecameOfTheList) {
  const CommitCase& c = GetParam();
  EXPECT_EQ(commitLines(c.commit, c.exitCode, "FILES.TXT"), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommitLines, ::testing::ValuesIn(kCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace veldir
