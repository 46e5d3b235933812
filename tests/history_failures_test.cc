// A --history run on a board in memory, each operation on the history's files made to fail in
// turn: the run ends with that failure's code; a failure before the list's close leaves the old
// list and the old history, and one of the closes that come after it (the old history's, the
// new one's, which puts it in place) leaves the new list beside the old history.

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "support/failing_file_system.h"
#include "support/in_process_run.h"
#include "support/memory_board.h"

namespace veldir {
namespace {

using testing::InProcessRun;
using testing::MemoryBoard;

const std::string kBoard =
    "status path=\"\"\n"
    "base \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n  entry \"B.ZIP\" \"b\"\n"
    "base \"Two\" file=\"TWO\"\n  entry \"C.ZIP\" \"c\"\n";
const std::string kOldList = "last night's list\r\n";
const std::string kOldHistory =
    "veldir-history 1\nMAIN\tA.ZIP\t2024-06-01\t2024-06-14\nGONE\tX.ZIP\t2024-06-01\t2024-06-10\n"
    "end 2\n";
const std::vector<std::string> kArguments = {"L.TXT", "--history=H.TXT", "--new=7"};

MemoryBoard boardWithHistory() {
  MemoryBoard board(kBoard);
  board.writeFile("L.TXT", kOldList);
  board.writeFile("H.TXT", kOldHistory);
  return board;
}

TEST(HistoryFailures, EachLeavesTheFilesItsPlaceSays) {
  // A clean run: the new list and history, and the operations on the history's files.
  MemoryBoard clean = boardWithHistory();
  FailingFileSystem counted(clean);
  ASSERT_EQ(InProcessRun().run(kArguments, counted), 0);
  const std::optional<std::string> newList = clean.readFile("L.TXT");
  const std::optional<std::string> newHistory = clean.readFile("H.TXT");
  ASSERT_NE(newHistory, kOldHistory);
  std::vector<std::int64_t> historyOperations;
  std::size_t closes = 0;
  for (std::size_t i = 0; i < counted.operations().size(); ++i) {
    if (counted.operations()[i].path != "H.TXT") continue;
    historyOperations.push_back(static_cast<std::int64_t>(i) + 1);
    if (counted.operations()[i].kind == FileOperation::kClose) ++closes;
  }
  // Two opens, reads of the old one, writes and the flush of the new one, two closes.
  ASSERT_GE(historyOperations.size(), 6u);
  ASSERT_EQ(closes, 2u);

  for (const std::int64_t nth : historyOperations) {
    const FileOperation kind = counted.operations()[static_cast<std::size_t>(nth) - 1].kind;
    SCOPED_TRACE("operation " + std::to_string(nth) + " of kind " +
                 std::to_string(static_cast<int>(kind)));
    MemoryBoard board = boardWithHistory();
    FailingFileSystem failing(board);
    failing.failAt(FileOperation::kAny, nth, EIO);
    InProcessRun run;
    EXPECT_EQ(run.run(kArguments, failing), EIO) << run.errors();
    EXPECT_TRUE(failing.failed());
    const bool afterTheList = kind == FileOperation::kClose;
    EXPECT_EQ(board.readFile("L.TXT"), afterTheList ? newList : kOldList);
    EXPECT_EQ(board.readFile("H.TXT"), kOldHistory);
    EXPECT_EQ(board.files().size(), clean.files().size()) << "a file was left behind";
  }
}

}  // namespace
}  // namespace veldir
