// The list file's commit point, through the built binary under strace, which makes a signal
// arrive, or a call fail, at the very call that puts the new list in place (the rename, or the
// copy over a list with another hard link) or right after it. A signal held through the
// replacement and delivered once the new list is in place ends nothing: the run ends 0, the
// new list whole, one line on standard error naming the signal. A failure before that leaves
// the old list byte for byte with a failure's code (or the signal's); a failure after it keeps
// its code and says the new list is in place. Runs that copy over one list take turns, and a run
// waiting for its turn can still be ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/process_setup.h"
#include "support/process_state.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::BoardFolder;

const std::string kBoard = R"(
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
  entry "TWO.ZIP" "second" blocks=16
base "Shelf" file="SHELF" nodir
)";

/// The line a complete run writes to standard error for the base it passed over.
constexpr char kPassedOver[] = "veldir: base #1 \"Shelf\" passed over";

/// An old list longer than the new one, so that the copy over it cuts it to length.
std::string oldList() {
  std::string list;
  for (int i = 0; i < 200; ++i)
    list += "OLD" + std::to_string(i) + ".ZIP  last night's entry\r\n";
  return list;
}

/// Where the list goes: replaced by a rename, or copied over in place (a second hard link).
enum class Path { kRename, kInPlace };

/// What the list file holds after the run.
enum class Left { kOld, kNew };

struct InjectedCase {
  const char* name;
  Path path;
  /// strace's -e inject= argument: the call, and what happens at it.
  const char* inject;
  int exitCode;  // -1 where the run ends by a signal
  int signal;
  Left left;
  /// A line standard error must hold; empty for none of the commit's lines.
  const char* errorLine;
};

void PrintTo(const InjectedCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr char kLateTerm[] = "veldir: SIGTERM came after the new list was in place";
constexpr char kInPlace[] = "veldir: the new list is in place in \"FILES.TXT\"";

const InjectedCase kCases[] = {
    {"termAtRename", Path::kRename, "rename:signal=TERM", 0, 0, Left::kNew, kLateTerm},
    {"intAtRename", Path::kRename, "rename:signal=INT", 0, 0, Left::kNew,
     "veldir: SIGINT came after the new list was in place"},
    {"hupAtRename", Path::kRename, "rename:signal=HUP", 0, 0, Left::kNew,
     "veldir: SIGHUP came after the new list was in place"},
    {"termAtAFailedRename", Path::kRename, "rename:error=EIO:signal=TERM", -1, SIGTERM, Left::kOld,
     ""},
    {"aFailedRename", Path::kRename, "rename:error=EACCES", 13, 0, Left::kOld, ""},
    // The temporary file's flush is the first, the folder's the second.
    {"folderFlushFails", Path::kRename, "fsync:error=EIO:when=2", 5, 0, Left::kNew, kInPlace},
    {"termAtTheReservation", Path::kInPlace, "fallocate:signal=TERM", 0, 0, Left::kNew, kLateTerm},
    {"termAtTheCutToLength", Path::kInPlace, "ftruncate:signal=TERM", 0, 0, Left::kNew, kLateTerm},
    {"intInTheCopy", Path::kInPlace, "pwrite64:signal=INT:when=2", 0, 0, Left::kNew,
     "veldir: SIGINT came after the new list was in place"},
    // The list's flush fails once every piece is written: they are put back.
    {"copyFlushFails", Path::kInPlace, "fsync:error=EIO:when=1", 5, 0, Left::kOld, ""},
    {"termAtAFailedCopy", Path::kInPlace, "fsync:error=EIO:when=1:signal=TERM", -1, SIGTERM,
     Left::kOld, ""},
    {"aWriteFailsInTheCopy", Path::kInPlace, "pwrite64:error=ENOSPC:when=3", 101, 0, Left::kOld,
     ""},
};

/// True when strace is there and may trace a child here.
bool straceWorks() {
  static const bool works = [] {
    const auto probe = testing::runProcess("/bin/sh", {"-c", "strace -o /dev/null true"}, "/");
    return probe.exitCode == 0;
  }();
  return works;
}

/// The list the board gives, from a run into a fresh folder.
std::string cleanList() {
  BoardFolder folder(kBoard);
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return folder.readFile("FILES.TXT");
}

/// The sanitizers' settings for a program run under strace: the leak check cannot work under
/// ptrace, so it is left out (the runs without strace keep it).
std::string sanitizerSettingsUnderTrace() {
  const char* settings = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(settings != nullptr ? settings : "") + ":detect_leaks=0";
}

class InjectedAtTheCommit : public ::testing::TestWithParam<InjectedCase> {};

TEST_P(InjectedAtTheCommit, LeavesTheListTheExitCodeSays) {
  const InjectedCase& c = GetParam();
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
  BoardFolder board(kBoard);
  ScratchDirectory staging;
  const std::string old = oldList();
  board.writeFile("FILES.TXT", old);
  if (c.path == Path::kInPlace) {
    ASSERT_EQ(link(board.path("FILES.TXT").c_str(), board.path("PUBLISHED.TXT").c_str()), 0);
  }
  const auto result = testing::runProcess(
      "/usr/bin/env",
      {"TMPDIR=" + staging.path(), sanitizerSettingsUnderTrace(), "strace", "-o", "/dev/null", "-e",
       "trace=rename,renameat,renameat2,fsync,fallocate,ftruncate,pwrite64", "-e",
       std::string("inject=") + c.inject, testing::veldirBinary(), "FILES.TXT"},
      board.path());
  EXPECT_EQ(result.signal, c.signal) << result.errors;
  if (c.signal == 0) {
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
  }
  const std::string expected = c.left == Left::kNew ? cleanList() : old;
  EXPECT_EQ(board.readFile("FILES.TXT"), expected);
  if (c.path == Path::kInPlace) {
    EXPECT_EQ(board.readFile("PUBLISHED.TXT"), expected);
  }
  if (*c.errorLine != 0) {
    EXPECT_NE(result.errors.find(c.errorLine), std::string::npos) << result.errors;
  } else {
    EXPECT_EQ(result.errors.find("new list"), std::string::npos) << result.errors;
  }
  // A run that ends 0 finished as any run does: its final frame, then the bases passed over,
  // though a signal came.
  if (c.exitCode == 0) {
    EXPECT_NE(result.output.find("Percent done"), std::string::npos) << result.output;
    EXPECT_NE(result.errors.find(kPassedOver), std::string::npos) << result.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InjectedAtTheCommit, ::testing::ValuesIn(kCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

/// True when the process's main thread waits in flock, as /proc shows it.
bool waitingForALock(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  in >> number;
  return in && number == SYS_flock;
}

/// What happens to a run that waits for its turn on a hard-linked list another holds: a signal
/// sent to it then (0: none, the other's turn ends instead).
class WaitingForItsTurn : public ::testing::TestWithParam<int> {};

TEST_P(WaitingForItsTurn, CanStillBeEnded) {
  const int signalNumber = GetParam();
  BoardFolder board(kBoard);
  ScratchDirectory staging;
  const std::string old = oldList();
  board.writeFile("FILES.TXT", old);
  ASSERT_EQ(link(board.path("FILES.TXT").c_str(), board.path("PUBLISHED.TXT").c_str()), 0);
  // The turn of a peer that has stopped in the middle of its copy.
  const int peer = open(board.path("FILES.TXT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(flock(peer, LOCK_EX), 0);
  bool waited = false;
  testing::ProcessSetup setup;
  setup.timeoutSeconds = 20;
  setup.environment = {"TMPDIR=" + staging.path()};
  setup.whileRunning = [&](pid_t child) {
    waited = testing::waitUntil([&] { return waitingForALock(child); }, 10);
    if (signalNumber != 0) {
      kill(child, signalNumber);
      testing::waitUntilEnded(child, 10);
    }
    close(peer);
  };
  const auto result =
      testing::runProcessWith(setup, testing::veldirBinary(), {"FILES.TXT"}, board.path());
  ASSERT_TRUE(waited) << "the run did not wait for its turn";
  if (signalNumber == 0) {
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(board.readFile("FILES.TXT"), cleanList());
  } else {
    // The interrupt ends a run with 255, any other signal by that signal.
    EXPECT_EQ(result.signal, signalNumber == SIGINT ? 0 : signalNumber);
    if (signalNumber == SIGINT) {
      EXPECT_EQ(result.exitCode, 255);
    }
    EXPECT_EQ(board.readFile("FILES.TXT"), old);
  }
  EXPECT_EQ(board.readFile("PUBLISHED.TXT"), board.readFile("FILES.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Signals, WaitingForItsTurn, ::testing::Values(0, SIGTERM, SIGINT, SIGHUP),
                         [](const auto& tested) {
                           return tested.param == 0 ? std::string("none")
                                                    : std::string(sigabbrev_np(tested.param));
                         });

}  // namespace
}  // namespace veldir
