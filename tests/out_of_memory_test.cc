// Out of memory ends a run with the runtime failure report of code 12 (ENOMEM), with nothing
// half-written: no list file where there was none, the previous one where there was one, no
// temporary file. In-process with an allocation that fails at a chosen open, and through the
// built binary under an address-space limit just too small for the run; on a terminal, a limit
// that leaves no room for the renderer's timer thread draws the screen without it.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <new>
#include <set>
#include <string>

#include "board_builder.h"
#include "support/board_folder.h"
#include "support/failing_file_system.h"
#include "support/in_process_run.h"
#include "support/process_setup.h"
#include "support/run_outcome.h"
#include "support/sanitizers.h"
#include "support/scratch_directory.h"
#include "support/terminal_process.h"

namespace veldir {
namespace {

using testing::BoardFolder;

const std::string kBoard = R"(
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
)";

const std::string kOldList = "last night's list\r\n";

/// The machine's files, but an open of a directory file runs out of memory.
class MemoryStarvedFileSystem : public MachineFileSystem {
 public:
  using MachineFileSystem::MachineFileSystem;
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    if (path.ends_with(".dir")) throw std::bad_alloc();
    return MachineFileSystem::openRecordFile(path, error);
  }
};

TEST(OutOfMemory, InProcessEndsWithCode12AndLeavesThePreviousList) {
  for (const bool listFromBefore : {false, true}) {
    SCOPED_TRACE(listFromBefore ? "a list from before" : "no list before");
    BoardFolder folder(kBoard);
    if (listFromBefore) folder.writeFile("FILES.TXT", kOldList);
    const std::set<std::string> before = entryNamesIn(folder.path());
    MemoryStarvedFileSystem files(folder.path());
    testing::InProcessRun run;
    EXPECT_EQ(run.run({"FILES.TXT"}, files), 12);
    EXPECT_TRUE(testing::lastLine(run.transcript()).ends_with("Runtime error 012 at 0003:0180."))
        << run.transcript();
    EXPECT_EQ(entryNamesIn(folder.path()), before);
    if (listFromBefore) {
      EXPECT_EQ(folder.readFile("FILES.TXT"), kOldList);
    }
  }
}

/// Runs the binary on folder's board under an address-space limit of bytes.
testing::ProcessResult runWithin(rlim_t bytes, const std::string& folder) {
  testing::ProcessSetup setup;
  setup.limits = {{RLIMIT_AS, bytes}};
  setup.timeoutSeconds = 20;
  return testing::runProcessWith(setup, testing::veldirBinary(), {"FILES.TXT"}, folder);
}

/// The smallest address-space limit (to 64 KiB) under which a run on folder's board ends 0.
rlim_t smallestLimit(const std::string& folder) {
  rlim_t low = 1 << 20;    // fails: the program cannot even be loaded
  rlim_t high = 1u << 30;  // works
  while (high - low > (64 << 10)) {
    const rlim_t middle = low + (high - low) / 2;
    (runWithin(middle, folder).exitCode == 0 ? high : low) = middle;
    std::filesystem::remove(folder + "/FILES.TXT");
  }
  return high;
}

TEST(OutOfMemory, TheBinaryEndsWithCode12AndWritesNothing) {
#ifdef VELDIR_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator does not run under an address-space limit";
#endif
  BoardFolder small(kBoard);
  const rlim_t limit = smallestLimit(small.path()) + (1 << 20);
  ASSERT_EQ(runWithin(limit, small.path()).exitCode, 0);

  // The same board, but the directory file's name differs in letter case from the file, so
  // its folder is listed to find it, and the folder holds some 20,000 long names: several MiB
  // more than the limit leaves.
  BoardFolder big(kBoard + "rename \"data/GENERAL.dir\" \"data/general.DIR\"\n");
  for (int i = 0; i < 20000; ++i)
    big.writeFile("data/" + std::to_string(i) + std::string(200, 'n'), "");
  const std::set<std::string> before = entryNamesIn(big.path());
  const testing::ProcessResult result = runWithin(limit, big.path());
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 12) << result.output << result.errors;
  EXPECT_TRUE(testing::endsAsItsCodeSays(result.exitCode, result.output, {12}));
  EXPECT_EQ(entryNamesIn(big.path()), before) << "a list file or a temporary file was left";
}

TEST(OutOfMemory, OnATerminalWithNoRoomForTheTimerThreadTheScreenIsDrawn) {
#ifdef VELDIR_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator does not run under an address-space limit";
#endif
  BoardFolder folder(kBoard);
  // Room for the run and the terminal's frames, none for a thread's stack (8 MiB).
  const rlim_t limit = smallestLimit(folder.path()) + (2 << 20);
  const std::string command = "ulimit -v " + std::to_string(limit >> 10) + " && exec '" +
                              testing::veldirBinary() + "' FILES.TXT";
  const auto result =
      testing::runOnPseudoTerminal("/bin/sh", {"-c", command}, folder.path(), 80, 25);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("Percent done"), std::string::npos);
  EXPECT_NE(folder.readFile("FILES.TXT").find("ONE.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace veldir
