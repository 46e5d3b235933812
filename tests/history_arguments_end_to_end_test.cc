// The history options on the whole program: a command line that asks for the history in a way
// veldir refuses ends before anything is read or created, with one line on standard error and
// exit code 2; one that only looks like them changes nothing and is named.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/in_process_run.h"
#include "support/memory_board.h"

namespace veldir {
namespace {

using testing::InProcessRun;
using testing::MemoryBoard;

// Each run below gets its own MemoryBoard built from this text, so a file left by one case cannot
// affect the next.
const std::string kBoard =
    "status path=\"\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n";

TEST(HistoryArguments, RefusedBeforeTheBoardIsReadAndNothingIsCreated) {
  // The limits are inclusive: 3651 is the first value above the range, and -1 the first below it.
  // The last case uses 0, which is in range, so it is refused only because --history is absent.
  const struct {
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {{"L.TXT", "--new=7"},
       "veldir: --new=DAYS needs --history=FILE, the file that tells which files are new\n"},
      {{"L.TXT", "--history=H.TXT", "--new=seven"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"seven\"\n"},
      {{"L.TXT", "--history=H.TXT", "--new=3651", "--html"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"3651\"\n"},
      {{"L.TXT", "--history=H.TXT", "--new=-1"},
       "veldir: --new=DAYS takes a whole number of days from 0 to 3650, not \"-1\"\n"},
      {{"L.TXT", "--new=0", "--html"},
       "veldir: --new=DAYS needs --history=FILE, the file that tells which files are new\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    MemoryBoard files(kBoard);
    // Copied after the board is built and before the run, so the comparison below catches changed
    // contents as well as added or removed files.
    const auto before = files.files();
    InProcessRun run;
    EXPECT_EQ(run.run(c.arguments, files), 2);
    EXPECT_EQ(run.errors(), c.errors);
    EXPECT_EQ(run.transcript(), "");
    // Counting opens catches a read, which would leave the files equal to the copy.
    EXPECT_EQ(files.opens(), 0) << "a refused command line read the board";
    EXPECT_EQ(files.files(), before) << "a refused command line made or changed a file";
  }
}

TEST(HistoryArguments, LookalikesChangeNothingAndAreNamed) {
  MemoryBoard plain(kBoard);
  InProcessRun plainRun;
  ASSERT_EQ(plainRun.run({"L.TXT"}, plain), 0);
  const std::optional<std::string> plainList = plain.readFile("L.TXT");
  // Stops here if there is no list; otherwise two missing lists would compare equal in the loop
  // below.
  ASSERT_TRUE(plainList);
  // The near misses are a missing value, capital letters and one extra letter. Each run still
  // succeeds.
  const struct {
    std::string argument;
    std::string errors;
  } cases[] = {
      {"--history", "veldir: \"--history\" changes nothing; did you mean --history=FILE?\n"},
      {"--HISTORY=H.TXT",
       "veldir: \"--HISTORY=H.TXT\" changes nothing; did you mean --history=FILE?\n"},
      {"--news=7", "veldir: \"--news=7\" changes nothing; did you mean --new=DAYS?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    MemoryBoard files(kBoard);
    InProcessRun run;
    EXPECT_EQ(run.run({"L.TXT", c.argument}, files), 0);
    EXPECT_EQ(run.errors(), c.errors);
    EXPECT_EQ(files.readFile("L.TXT"), plainList);
    // This matters most for --HISTORY=H.TXT: the file it names must not be created.
    EXPECT_EQ(files.readFile("H.TXT"), std::nullopt);
  }
}

}  // namespace
}  // namespace veldir
