// Boards whose numbers do not agree with their files: header counts against the records
// present, extended-description indexes that lead nowhere, and a list file that names one of
// the board's own files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/list_file_text.h"
#include "support/program_process.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::runProcess;
using testing::veldirBinary;

// An expected list is the file's exact bytes, so these pieces carry the CR LF line ends, and the
// two blank lines come even before the first base.
const std::string kHeading = "\r\n\r\nBase\r\n----\r\n" + testing::kPointsColumns;
const std::string kOne = " ONE.ZIP 0   0   first\r\n";
const std::string kTwo = " TWO.ZIP 0   0   second\r\n";
const std::string kThree = " THREE.ZIP 0   0   third\r\n";

struct CountCase {
  int headerCount;
  std::string listFile;
  int total;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CountCase. It keeps failure messages to the header count.
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << "count " << c.headerCount;
}

class HeaderCount : public ::testing::TestWithParam<CountCase> {};

// The board holds three entries throughout and only the header's count varies. The number listed
// is the count held between 0 and 3: 2 drops THREE.ZIP, 100 stops at the third record, and -5
// lists as 0 does, without even a heading.
TEST_P(HeaderCount, IsHeldToTheEntriesPresent) {
  BoardFolder folder("status path=\"data/\"\nbase \"Base\" file=\"BASE\" count=" +
                     std::to_string(GetParam().headerCount) +
                     "\n entry \"ONE.ZIP\" \"first\"\n entry \"TWO.ZIP\" \"second\"\n"
                     " entry \"THREE.ZIP\" \"third\"\n");
  const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(folder.readFile("FILES.TXT"), GetParam().listFile);
  EXPECT_NE(result.output.find("lists ..... " + std::to_string(GetParam().total) + " files total."),
            std::string::npos)
      << result.output;
  // The list file is named because the run is expected to write it; no other file may differ.
  EXPECT_EQ(folder.changedFiles("FILES.TXT"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Counts, HeaderCount,
                         ::testing::Values(CountCase{0, "", 0},
                                           CountCase{2, kHeading + kOne + kTwo, 2},
                                           CountCase{3, kHeading + kOne + kTwo + kThree, 3},
                                           CountCase{100, kHeading + kOne + kTwo + kThree, 3},
                                           CountCase{-5, "", 0}));

// The board has one extended record, so 0 is the only index that leads to text. An index of 5 or
// -7 adds no line but still earns "(v)" under -v, while -1 earns neither.
TEST(VerboseIndex, ThatLeadsNowhereGivesNoLinesAndStillEarnsTheMarker) {
  BoardFolder folder(R"(
status path="data/"
verbose "only record"
base "Base" file="BASE"
  entry "ONE.ZIP" "first" verbose=-1
  entry "TWO.ZIP" "second" verbose=5
  entry "THREE.ZIP" "third" verbose=-7
  entry "FOUR.ZIP" "fourth" verbose=0
)");
  // No line end here: the first run follows this row with the record's line, the second with
  // "(v)".
  const std::string four = " FOUR.ZIP 0   0   fourth";
  auto result = runProcess(veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(folder.readFile("FILES.TXT"), kHeading + kOne + kTwo + kThree + four +
                                              "\r\n                          :only record\r\n");
  // Run in the same folder, so the match below also shows that the earlier list is replaced, not
  // added to.
  result = runProcess(veldirBinary(), {"FILES.TXT", "-v"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(folder.readFile("FILES.TXT"),
            kHeading + kOne + " TWO.ZIP 0   0   second(v)\r\n THREE.ZIP 0   0   third(v)\r\n" +
                four + "(v)\r\n");
  EXPECT_EQ(folder.changedFiles("FILES.TXT"), std::vector<std::string>{});
}

TEST(ListFile, ThatNamesADirectoryFileIsRefusedAndNothingIsTruncated) {
  BoardFolder folder(R"(
status path="data/"
base "Base" file="Sub\\Base"
  entry "ONE.ZIP" "first"
)");
  // The name that succeeds must stay last: it leaves a new file in the folder, and the refused
  // names are checked against a folder where nothing at all has changed.
  for (const std::string name : {"data/Sub/Base.dir", "status.dat", "data/Sub/BASE.DIR"}) {
    const auto result = runProcess(veldirBinary(), {name}, folder.path());
    if (name == "data/Sub/BASE.DIR") {
      // Typed names are used as typed: this one is a new file beside the board's.
      EXPECT_EQ(result.exitCode, 0) << name;
      continue;
    }
    EXPECT_EQ(result.exitCode, 1) << name;
    // The whole output is compared, so a refused run prints nothing but this message.
    EXPECT_EQ(result.output, "** Unable to open output file \"" + name + "\"\n") << name;
    EXPECT_EQ(folder.changedFiles(), std::vector<std::string>{}) << name;
  }
}

TEST(Prefiles, GoToTheTopOfTheListInCommandLineOrder) {
  BoardFolder folder(R"(
status path="data/"
base "Base" file="BASE"
  entry "ONE.ZIP" "first"
)");
  folder.writeFile("one.txt", "First prefile\r\nline two");
  // The byte 0x1A ends the copy, so only "Second" reaches the list. The escape stops at "n", which
  // is no hex digit; a letter from a to f there would become part of it.
  folder.writeFile("two.txt", "Second\x1Anot copied");
  // The option and the missing file between the prefiles disturb neither their order nor the exit
  // code. Both prefiles lack a final line end, and the list gains one after each.
  const auto result = runProcess(
      veldirBinary(), {"FILES.TXT", "two.txt", "-v", "missing.txt", "one.txt"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(folder.readFile("FILES.TXT"),
            "Second\r\nFirst prefile\r\nline two\r\n" + kHeading + kOne);
}

}  // namespace
}  // namespace veldir
