#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board_builder.h"
#include "listing/scan.h"
#include "platform/interrupt.h"
#include "replacement/list_file_probe.h"
#include "replacement/list_file_replacement.h"
#include "screen/screen_output.h"
#include "support/scratch_directory.h"
#include "support/topics_board.h"

// The directory files the counting pass keeps open for the writing pass, on the machine's files.

namespace veldir {
namespace {

using testing::linesStartingWith;
using testing::topicsBoard;

/// Runs a step when the scan draws the counting pass's total, that is between the two passes.
class BetweenThePasses : public NoOutput {
 public:
  explicit BetweenThePasses(std::function<void()> step) : step_(std::move(step)) {}
  int wrote(const Screen&, std::string_view bytes, TextAttribute) override {
    if (!ran && bytes.find("files total") != std::string_view::npos) {
      step_();
      ran = true;
    }
    return 0;
  }
  bool ran = false;

 private:
  std::function<void()> step_;
};

/// The machine's files, keeping `keep` record files from one pass to the next (0: each pass
/// opens each directory file afresh, as a run did before files were kept).
class KeepingFiles : public MachineFileSystem {
 public:
  KeepingFiles(const std::string& folder, std::size_t keep)
      : MachineFileSystem(folder), keep_(keep) {}
  std::size_t recordFilesToKeep() override { return keep_; }

 private:
  std::size_t keep_;
};

/// What a scan of board lists (the list file), with step run between the passes.
struct ScanOutcome {
  std::string list;
  std::vector<std::int64_t> passedOver;
  bool stepRan = false;
};

ScanOutcome scanWithStepBetweenPasses(const BoardSpec& board, std::size_t keep,
                                      const std::function<void(const ScratchDirectory&)>& step) {
  ScratchDirectory folder;
  writeBoard(board, folder.path());
  ManualInterrupt interrupt;
  BetweenThePasses between([&] { step(folder); });
  Console console(between, interrupt);
  FixedClock clock;
  FixedSteadyClock steadyClock;
  KeepingFiles files(folder.path(), keep);
  replaceListFilesIn(files);
  MachineListFileProbe probe(files);
  veldir::Run run(Platform{console, clock, steadyClock, files, probe});
  run.status.dataPath.assign(board.dataPath);
  run.uploadsName = board.dataPath + "uploads.dat";
  run.verboseName = board.dataPath + "verbose.dat";
  int error = 0;
  TextWriter list(files.createTextFile("FILES.TXT", error));
  PassedOverBases passedOver;
  scanFileBases(run, list, passedOver);
  ScanOutcome outcome{folder.readFile("FILES.TXT"), {}, between.ran};
  for (const auto& [number, base] : passedOver.bases()) outcome.passedOver.push_back(number);
  return outcome;
}

/// A directory file changed between the passes lists as it stands in the writing pass, whether
/// the counting pass kept it open or not: a file put in its place by a rename and one rewritten
/// in place are read as they are now, a deleted one is passed over. The one difference keeping
/// makes: a file whose permissions changed meanwhile is read as the counting pass found it.
TEST(ScanKeepingFilesTest, ADirectoryFileChangedBetweenThePassesListsAsItStandsNow) {
  const BoardSpec board = topicsBoard(3);
  BoardSpec changed = board;
  changed.bases[1].entries = {{.fileName = "NEW.ZIP", .description = "changed"},
                              {.fileName = "TWO.ZIP", .description = "grown"}};
  ScratchDirectory other;
  writeBoard(changed, other.path());
  const std::string changedBytes = other.readFile("data/T1.dir");
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const ScratchDirectory&)> step;
    bool keepingDiffers;  // keeping reads what a fresh open could not
    int newEntries;       // the changed file's entries listed
    bool passedOver;      // base 1
  };
  const Case cases[] = {
      {"replaced by a rename",
       [&](const ScratchDirectory& f) {
         f.writeFile("data/T1.tmp", changedBytes);
         fs::rename(f.path("data/T1.tmp"), f.path("data/T1.dir"));
       },
       false, 2, false},
      {"rewritten in place",
       [&](const ScratchDirectory& f) {
         std::ofstream(f.path("data/T1.dir"), std::ios::binary | std::ios::trunc) << changedBytes;
       },
       false, 2, false},
      {"deleted", [](const ScratchDirectory& f) { fs::remove(f.path("data/T1.dir")); }, false, 0,
       true},
      {"made unreadable",
       [](const ScratchDirectory& f) {
         fs::permissions(f.path("data/T1.dir"), fs::perms::none);
       },
       ::geteuid() != 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScanOutcome fresh = scanWithStepBetweenPasses(board, 0, c.step);
    const ScanOutcome kept = scanWithStepBetweenPasses(board, 100, c.step);
    ASSERT_TRUE(fresh.stepRan && kept.stepRan);
    EXPECT_EQ(linesStartingWith(kept.list, " NEW.ZIP"), c.newEntries > 0 ? 1 : 0) << kept.list;
    EXPECT_EQ(linesStartingWith(kept.list, " TWO.ZIP"), c.newEntries > 1 ? 1 : 0);
    EXPECT_EQ(kept.passedOver, c.passedOver ? std::vector<std::int64_t>{1} : std::vector<std::int64_t>{});
    if (!c.keepingDiffers) {
      EXPECT_EQ(kept.list, fresh.list);
      EXPECT_EQ(kept.passedOver, fresh.passedOver);
      continue;
    }
    // Kept: the base lists its file as counted; opened afresh, it is passed over.
    EXPECT_EQ(linesStartingWith(kept.list, "Topic 1"), 1) << kept.list;
    EXPECT_EQ(linesStartingWith(fresh.list, "Topic 1"), 0) << fresh.list;
    EXPECT_EQ(fresh.passedOver, std::vector<std::int64_t>{1});
    EXPECT_EQ(kept.list, scanWithStepBetweenPasses(board, 100, [](const ScratchDirectory&) {}).list);
  }
}

/// Files are kept only while there is room for them: a board with more visible bases than that
/// lists whole, the bases past the room opening their files afresh, and where the process runs
/// out of descriptors while files are kept, they are let go and the open tried again.
TEST(ScanKeepingFilesTest, ABoardWithMoreBasesThanDescriptorsListsWhole) {
  const BoardSpec board = topicsBoard(150);
  const auto none = [](const ScratchDirectory&) {};
  const std::string whole = scanWithStepBetweenPasses(board, 0, none).list;
  ASSERT_EQ(linesStartingWith(whole, "Topic "), 150);
  EXPECT_EQ(scanWithStepBetweenPasses(board, 40, none).list, whole);
  std::string shortOfDescriptors;
  {
    /// The process's descriptor limit lowered for a while.
    struct LoweredLimit {
      struct rlimit before {};
      explicit LoweredLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &before);
        struct rlimit lowered = before;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
      }
      ~LoweredLimit() { ::setrlimit(RLIMIT_NOFILE, &before); }
    } lowered(64);
    // Room for more than the limit allows: the counting pass runs out and lets its files go.
    shortOfDescriptors = scanWithStepBetweenPasses(board, 1000, none).list;
  }
  EXPECT_EQ(shortOfDescriptors, whole);
}


}  // namespace
}  // namespace veldir
