#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board_builder.h"
#include "listing/scan.h"
#include "platform/interrupt.h"
#include "replacement/list_file_probe.h"
#include "replacement/list_file_replacement.h"
#include "platform/win32_file.h"
#include "screen/screen_output.h"
#include "support/scratch_directory.h"
#include "support/topics_board.h"

// The directory files the counting pass keeps for the listing pass, on the machine's files of
// Windows, which keep each file's identity and no handle.

namespace veldir {
namespace {

using testing::linesStartingWith;
using testing::topicsBoard;

/// Runs a step when the scan draws the counting pass's total, that is between the two passes,
/// and notes whether it went through.
class BetweenThePasses : public NoOutput {
 public:
  explicit BetweenThePasses(std::function<bool()> step) : step_(std::move(step)) {}
  int wrote(const Screen&, std::string_view bytes, TextAttribute) override {
    if (!ran && bytes.find("files total") != std::string_view::npos) {
      done = step_();
      ran = true;
    }
    return 0;
  }
  bool ran = false;
  bool done = false;

 private:
  std::function<bool()> step_;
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

/// The system's name of a file in the scratch folder.
std::wstring nameIn(const ScratchDirectory& folder, const char* name) {
  return *systemName(folder.path(name));
}

/// Writes bytes to a new file, or over one, opened sharing nothing, as a board's own tool that
/// wants the file to itself may open it; false where the open or the write is refused.
bool writeSharingNothing(const std::wstring& name, const std::string& bytes, DWORD how) {
  const HANDLE file =
      ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const BOOL ok =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  return ::CloseHandle(file) && ok && wrote == bytes.size();
}

/// What a scan of board lists (the list file), with step run between the passes.
struct ScanOutcome {
  std::string list;
  std::vector<std::int64_t> passedOver;
  bool stepRan = false;
  bool stepDone = false;
};

ScanOutcome scanWithStepBetweenPasses(const BoardSpec& board, std::size_t keep,
                                      const std::function<bool(const ScratchDirectory&)>& step) {
  ScratchDirectory folder;
  writeBoard(board, folder.path());
  ManualInterrupt interrupt;
  BetweenThePasses between([&] { return step(folder); });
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
  ScanOutcome outcome{folder.readFile("FILES.TXT"), {}, between.ran, between.done};
  for (const auto& [number, base] : passedOver.bases())
    outcome.passedOver.push_back(number);
  // A read-only file would outlast the scratch folder's removal.
  ::SetFileAttributesW(nameIn(folder, "data/T1.dir").c_str(), FILE_ATTRIBUTE_NORMAL);
  return outcome;
}

/// A directory file changed between the passes lists as it stands in the listing pass, whether
/// the counting pass kept it or not, and keeping never stands in the way of the board's own
/// tools meanwhile: a file put in its place by a rename over it, one rewritten in place by a
/// tool that shares it with nobody, one deleted and written again are read as they are now, a
/// deleted one is passed over, and one put in its place that may not be written is passed over
/// as that file would be. The one difference keeping makes: a file that may no longer be
/// written but may still be read is read as the counting pass found it.
TEST(ScanKeepingFilesTest, ADirectoryFileChangedBetweenThePassesListsAsItStandsNow) {
  const BoardSpec board = topicsBoard(3);
  BoardSpec changed = board;
  changed.bases[1].entries = {{.fileName = "NEW.ZIP", .description = "changed"},
                              {.fileName = "TWO.ZIP", .description = "grown"}};
  ScratchDirectory other;
  writeBoard(changed, other.path());
  const std::string changedBytes = other.readFile("data/T1.dir");
  struct Case {
    const char* name;
    std::function<bool(const ScratchDirectory&)> step;
    bool keepingDiffers;  // keeping reads what a fresh open could not
    int newEntries;       // the changed file's entries listed
    bool passedOver;      // base 1
  };
  const Case cases[] = {
      {"replaced by a rename over it",
       [&](const ScratchDirectory& f) {
         f.writeFile("data/T1.tmp", changedBytes);
         return ::MoveFileExW(nameIn(f, "data/T1.tmp").c_str(), nameIn(f, "data/T1.dir").c_str(),
                              MOVEFILE_REPLACE_EXISTING) != 0;
       },
       false, 2, false},
      {"replaced by a rename with a file that may not be written",
       [&](const ScratchDirectory& f) {
         f.writeFile("data/T1.tmp", changedBytes);
         const std::wstring from = nameIn(f, "data/T1.tmp");
         return ::SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_READONLY) &&
                ::MoveFileExW(from.c_str(), nameIn(f, "data/T1.dir").c_str(),
                              MOVEFILE_REPLACE_EXISTING);
       },
       false, 0, true},
      {"rewritten in place, shared with nobody",
       [&](const ScratchDirectory& f) {
         return writeSharingNothing(nameIn(f, "data/T1.dir"), changedBytes, TRUNCATE_EXISTING);
       },
       false, 2, false},
      {"deleted and written again",
       [&](const ScratchDirectory& f) {
         const std::wstring name = nameIn(f, "data/T1.dir");
         return ::DeleteFileW(name.c_str()) && writeSharingNothing(name, changedBytes, CREATE_NEW);
       },
       false, 2, false},
      {"deleted",
       [](const ScratchDirectory& f) {
         return ::DeleteFileW(nameIn(f, "data/T1.dir").c_str()) != 0;
       },
       false, 0, true},
      {"made read-only",
       [](const ScratchDirectory& f) {
         return ::SetFileAttributesW(nameIn(f, "data/T1.dir").c_str(), FILE_ATTRIBUTE_READONLY) !=
                0;
       },
       true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScanOutcome fresh = scanWithStepBetweenPasses(board, 0, c.step);
    const ScanOutcome kept = scanWithStepBetweenPasses(board, 100, c.step);
    ASSERT_TRUE(fresh.stepRan && kept.stepRan);
    EXPECT_TRUE(fresh.stepDone);
    EXPECT_TRUE(kept.stepDone) << "the board's change was refused while files were kept";
    EXPECT_EQ(linesStartingWith(kept.list, " NEW.ZIP"), c.newEntries > 0 ? 1 : 0) << kept.list;
    EXPECT_EQ(linesStartingWith(kept.list, " TWO.ZIP"), c.newEntries > 1 ? 1 : 0);
    EXPECT_EQ(kept.passedOver,
              c.passedOver ? std::vector<std::int64_t>{1} : std::vector<std::int64_t>{});
    if (!c.keepingDiffers) {
      EXPECT_EQ(kept.list, fresh.list);
      EXPECT_EQ(kept.passedOver, fresh.passedOver);
      continue;
    }
    // Kept: the base lists its file as counted; opened afresh, it is passed over.
    EXPECT_EQ(linesStartingWith(kept.list, "Topic 1"), 1) << kept.list;
    EXPECT_EQ(linesStartingWith(fresh.list, "Topic 1"), 0) << fresh.list;
    EXPECT_EQ(fresh.passedOver, std::vector<std::int64_t>{1});
    const auto none = [](const ScratchDirectory&) { return true; };
    EXPECT_EQ(kept.list, scanWithStepBetweenPasses(board, 100, none).list);
  }
}

/// A board with more visible bases than files may be kept lists whole, the bases past the room
/// opening their files afresh.
TEST(ScanKeepingFilesTest, ABoardWithMoreBasesThanRoomListsWhole) {
  const BoardSpec board = topicsBoard(60);
  const auto none = [](const ScratchDirectory&) { return true; };
  const std::string whole = scanWithStepBetweenPasses(board, 0, none).list;
  ASSERT_EQ(linesStartingWith(whole, "Topic "), 60);
  EXPECT_EQ(scanWithStepBetweenPasses(board, 20, none).list, whole);
  EXPECT_EQ(scanWithStepBetweenPasses(board, 1000, none).list, whole);
}

}  // namespace
}  // namespace veldir
