#include "listing/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "board_builder.h"
#include "listing/call_sites.h"
#include "listing/records.h"
#include "platform/interrupt.h"
#include "replacement/list_file_replacement.h"
#include "screen/screen_output.h"
#include "support/failing_file_system.h"
#include "support/list_file_text.h"
#include "support/memory_list_file_probe.h"
#include "support/recording_run_observer.h"
#include "support/scratch_directory.h"
#include "support/topics_board.h"

namespace veldir {
namespace {

const std::string kIndent = "                          :";
using testing::kByteColumns;
using testing::kPointsColumns;
const std::string kDirectoryLabel = "Directory \xC4\xC4\xC4\xC4\xC4> ";
const std::string kFileNumberLabel = "File number \xC4\xC4\xC4> ";
const std::string kPercentLabel = "Percent done \xC4\xC4> ";

/// A text padded with blanks to a whole screen row.
std::string row(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

/// Remembers every text drawn on the percentage row.
class PercentRecorder : public NoOutput {
 public:
  int wrote(const Screen& screen, std::string_view bytes, TextAttribute) override {
    if (screen.cursorRow() == 11 && !bytes.empty() && bytes.back() == '%') {
      drawn.emplace_back(bytes);
    }
    return 0;
  }
  std::vector<std::string> drawn;
};

/// Passes everything to the machine's files, and raises the interrupt when a directory file
/// is opened.
class InterruptOnDirectory : public MachineFileSystem {
 public:
  InterruptOnDirectory(const std::string& folder, ManualInterrupt& interrupt)
      : MachineFileSystem(folder), interrupt_(interrupt) {}
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    if (path.ends_with(".dir")) {
      ++directoriesOpened;
      interrupt_.request();
    }
    return MachineFileSystem::openRecordFile(path, error);
  }
  int directoriesOpened = 0;

 private:
  ManualInterrupt& interrupt_;
};

/// Cuts uploads.dat to its first `keep` records when the scan first writes text holding
/// `when` to the screen: a board whose bases are removed while the run reads it.
class CutUploadsOnScreen : public NoOutput {
 public:
  CutUploadsOnScreen(std::string uploads, std::string when, std::int64_t keep)
      : uploads_(std::move(uploads)), when_(std::move(when)), keep_(keep) {}
  int wrote(const Screen&, std::string_view bytes, TextAttribute) override {
    if (!cut && bytes.find(when_) != std::string_view::npos) {
      std::filesystem::resize_file(uploads_,
                                   static_cast<std::uintmax_t>(keep_) * kFileBaseRecordSize);
      cut = true;
    }
    return 0;
  }
  bool cut = false;

 private:
  std::string uploads_;
  std::string when_;
  std::int64_t keep_;
};

/// A board in a scratch folder and a run set up as start-up and the
/// banner leave it: the list file open with a prefile line in it, the cursor at row 7 in
/// colour 11.
class ScanTest : public ::testing::Test {
 protected:
  ScanTest() { replaceListFilesIn(posix_); }

  /// Writes the board and makes a run on it with the given console, and the list file (list_).
  veldir::Run makeRun(const BoardSpec& board, Console& console, bool showExtended = true) {
    writeBoard(board, folder_.path());
    veldir::Run run(Platform{console, clock_, steadyClock_, *files_, listFileProbe_});
    run.status.dataPath.assign(board.dataPath);
    run.status.sizeColumnFlag = board.sizeColumnFlag != 0;
    run.status.pointsColumnFlag = board.pointsColumnFlag != 0;
    run.uploadsName = board.dataPath + "uploads.dat";
    run.verboseName = board.dataPath + "verbose.dat";
    run.referenceUser.sl = 50;
    run.referenceUser.dsl = 50;
    run.showExtendedDescriptions = showExtended;
    int error = 0;
    list_ = std::make_unique<TextWriter>(files_->createTextFile("FILES.TXT", error));
    EXPECT_EQ(list_->writeLine("Prefile"), 0);
    return run;
  }

  void scan(const BoardSpec& board, bool showExtended = true) {
    veldir::Run run = makeRun(board, console_, showExtended);
    // The list file goes with the run, as in the program: a scan that ends early discards it.
    const std::unique_ptr<TextWriter> list = std::move(list_);
    console_.moveCursor(1, 7);
    console_.setForeground(11);
    scanFileBases(run, *list, passedOver_);
  }

  std::string listFile() const { return folder_.readFile("FILES.TXT"); }
  std::string screenRow(int r) const { return console_.screen().rowBytes(r); }
  TextAttribute colourAt(int column, int r) const {
    return console_.screen().cell(column, r).attribute;
  }

  ScratchDirectory folder_;
  NoOutput noOutput_;
  ManualInterrupt interrupt_;
  Console console_{noOutput_, interrupt_};
  FixedClock clock_;
  FixedSteadyClock steadyClock_;
  MachineFileSystem posix_{folder_.path()};
  FileSystem* files_ = &posix_;
  /// The scan asks the list file guard's probe nothing.
  testing::MemoryListFileProbe listFileProbe_{posix_};
  std::unique_ptr<TextWriter> list_;
  PassedOverBases passedOver_;
};

/// Bases of every kind the scan meets, in the byte form.
BoardSpec mixedBoard() {
  BoardSpec board{.dataPath = "DATA\\", .sizeColumnFlag = 1};
  board.bases = {
      BaseSpec{.name = "\x03"
                       "1General",
               .fileName = "GENERAL",
               .entries = {{.fileName = "VELDIR10.ZIP",
                            .description = "File lister",
                            .blocks = 100,
                            .verboseIndex = 0},
                           {.fileName = "OLD.ARC",
                            .description = "Old stuff",
                            .filePoints = 3,
                            .blocks = 7,
                            .flags = EntrySpec::kOffline}}},
      // Not visible: its directory file, too short for a header, is never opened.
      BaseSpec{.name = "Sysop", .fileName = "SYSOP", .accessCondition = "%", .entries = {{}}},
      BaseSpec{.name = "Missing directory file", .fileName = "MISSING", .writeDirectory = false},
      BaseSpec{.name = "Empty", .fileName = "EMPTY", .headerCount = 0, .entries = {{}}},
      BaseSpec{.name = "Damaged", .fileName = "DAMAGED", .headerCount = -5, .entries = {{}}},
      BaseSpec{.name = "Uploads",
               .fileName = "UPLOADS",
               .flags = BaseSpec::kNoRatio,
               .accessCondition = "s30",
               .headerCount = 100,
               .entries = {{.fileName = "NEW.ZIP",
                            .description = "New",
                            .filePoints = 5,
                            .blocks = 100,
                            .verboseIndex = 99},
                           {.fileName = "BIG.ZIP", .description = "Big", .blocks = 32767}}},
  };
  board.verbose = {VerboseSpec{.lines = {"Fast file lister", "", "not shown", ""}}};
  board.damage = {TruncateDamage{.file = "DATA/SYSOP.dir", .size = 10}};
  return board;
}

TEST_F(ScanTest, ListsEveryVisibleBaseWithEntries) {
  veldir::Run run = makeRun(mixedBoard(), console_);
  scanFileBases(run, *list_, passedOver_);
  // Read while the run still holds the writer: the scan has closed the list file itself.
  EXPECT_EQ(listFile(),
            "Prefile\r\n"
            "\r\n\r\nGeneral\r\n-------\r\n" +
                kByteColumns + " VELDIR10.ZIP 12800   File lister\r\n" + kIndent +
                "Fast file lister\r\n"
                " OLD.ARC Offline Old stuff\r\n"
                "\r\n\r\nUploads <No-Ratio>\r\n-------\r\n" +
                kByteColumns +
                " NEW.ZIP 12  5   New\r\n"
                " BIG.ZIP 4194176 Big\r\n");
}

TEST_F(ScanTest, NotesTheVisibleBasesPassedOverOnce) {
  // Base 2's directory file is missing in both passes; base 1's is too short, but hidden.
  scan(mixedBoard());
  ASSERT_EQ(passedOver_.bases().size(), 1u);
  const PassedOverBase& base = passedOver_.bases().at(2);
  EXPECT_EQ(base.number, 2);
  EXPECT_EQ(base.name, "Missing directory file");
  EXPECT_EQ(base.directoryName, "DATA\\MISSING.dir");
  EXPECT_EQ(base.reason, PassOverReason::kMissing);
}

TEST_F(ScanTest, ShowsTotalLabelsAndProgress) {
  scan(mixedBoard());
  EXPECT_EQ(screenRow(7), row("Scanning directory lists ..... 4 files total."));
  EXPECT_EQ(screenRow(8), row(""));
  // The long name of the base before is cleared away.
  EXPECT_EQ(screenRow(9), row(kDirectoryLabel + "Uploads #5"));
  EXPECT_EQ(screenRow(10), row(kFileNumberLabel + "4"));
  EXPECT_EQ(screenRow(11), row(kPercentLabel + "100%"));
  EXPECT_EQ(screenRow(12), row(""));
  EXPECT_EQ(colourAt(1, 7), 11);
  for (int r = 9; r <= 11; ++r)
    EXPECT_EQ(colourAt(1, r), 9) << r;
  EXPECT_EQ(colourAt(18, 9), 14);
  EXPECT_EQ(colourAt(18, 10), 11);
  EXPECT_EQ(colourAt(18, 11), 11);
}

TEST_F(ScanTest, LengthAndPointsFormWithoutExtendedDescriptions) {
  BoardSpec board = mixedBoard();
  board.sizeColumnFlag = 1;
  board.pointsColumnFlag = 1;
  scan(board, false);
  EXPECT_EQ(listFile(),
            "Prefile\r\n"
            "\r\n\r\nGeneral\r\n-------\r\n" +
                kPointsColumns +
                " VELDIR10.ZIP 12  0   File lister(v)\r\n"
                " OLD.ARC Offline Old stuff\r\n"
                "\r\n\r\nUploads <No-Ratio>\r\n-------\r\n" +
                kPointsColumns +
                " NEW.ZIP 12  5   New(v)\r\n"
                " BIG.ZIP 409 0   Big\r\n");
}

TEST_F(ScanTest, NoVisibleBaseWritesNothing) {
  BoardSpec board{.dataPath = "DATA/"};
  board.bases = {BaseSpec{.name = "Hidden", .fileName = "A", .accessCondition = "s51"},
                 BaseSpec{.name = "Hidden too", .fileName = "B", .accessCondition = "%"}};
  scan(board);
  EXPECT_EQ(listFile(), "Prefile\r\n");
  EXPECT_EQ(screenRow(7), row("Scanning directory lists ..... 0 files total."));
  EXPECT_EQ(screenRow(9), row(kDirectoryLabel));
  EXPECT_EQ(screenRow(10), row(kFileNumberLabel));
  EXPECT_EQ(screenRow(11), row(kPercentLabel));
}

TEST_F(ScanTest, BaseNumberIsTheRecordNumber) {
  BoardSpec board{.dataPath = "DATA/"};
  for (int i = 0; i < 12; ++i) {
    board.bases.push_back(BaseSpec{
        .name = "Hidden", .fileName = "H", .accessCondition = "%", .writeDirectory = false});
  }
  board.bases.push_back(BaseSpec{.name = "\x03"
                                         "3Twelve",
                                 .fileName = "T",
                                 .entries = {{}}});
  scan(board);
  EXPECT_EQ(screenRow(9), row(kDirectoryLabel + "Twelve #12"));
}

TEST_F(ScanTest, PercentageIsDrawnOnlyWhenItChanges) {
  BoardSpec board{.dataPath = "DATA/"};
  board.bases = {BaseSpec{.name = "Many", .fileName = "MANY"}};
  board.bases[0].entries.resize(200, EntrySpec{.fileName = "X"});
  PercentRecorder percents;
  Console recorded(percents);
  veldir::Run run = makeRun(board, recorded);
  recorded.moveCursor(1, 7);
  scanFileBases(run, *list_, passedOver_);
  // With a total of 200: 0% at the first entry, 1% at the second, 100% at the last.
  std::vector<std::string> expected;
  for (int p = 0; p <= 100; ++p)
    expected.push_back(std::to_string(p) + "%");
  EXPECT_EQ(percents.drawn, expected);
  EXPECT_EQ(recorded.screen().rowBytes(10).substr(0, 20), kFileNumberLabel + "200");
}

TEST_F(ScanTest, MissingFilesEndTheRunWithTheirFormedNames) {
  const struct {
    std::vector<std::string> removed;
    std::string message;
  } cases[] = {
      {{"DATA/uploads.dat"}, "Error opening \"DATA\\uploads.dat\""},
      {{"DATA/verbose.dat"}, "Error opening \"DATA\\verbose.dat\""},
      {{"DATA/verbose.dat", "DATA/uploads.dat"}, "Error opening \"DATA\\uploads.dat\""},
  };
  for (const auto& c : cases) {
    BoardSpec board = mixedBoard();
    for (const std::string& file : c.removed)
      board.damage.push_back(RemoveDamage{.file = file});
    try {
      scan(board);
      ADD_FAILURE() << "no fatal error for " << c.message;
    } catch (const FatalError& fatal) {
      EXPECT_EQ(fatal.message(), c.message);
    }
    // The list that was being written is discarded: no list file where there was none.
    EXPECT_FALSE(std::filesystem::exists(folder_.path("FILES.TXT"))) << c.message;
    EXPECT_EQ(screenRow(7), row("")) << c.message;
  }
}

TEST_F(ScanTest, UnreadableRecordsEndTheRunWithCode100) {
  const struct {
    const char* what;
    Damage damage;
  } cases[] = {
      {"empty uploads.dat", TruncateDamage{.file = "DATA/uploads.dat", .size = 0}},
      {"directory file without a whole header",
       TruncateDamage{.file = "DATA/GENERAL.dir", .size = 145}},
  };
  for (const auto& c : cases) {
    BoardSpec board = mixedBoard();
    board.damage.push_back(c.damage);
    try {
      scan(board);
      ADD_FAILURE() << c.what;
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.code(), 100) << c.what;
      EXPECT_EQ(failure.site().segment, 0x0002) << c.what;
    }
  }
}

TEST_F(ScanTest, EverySizeQueryCloseAndListWriteIsChecked) {
  for (FileOperation kind : {FileOperation::kSize, FileOperation::kClose, FileOperation::kWrite}) {
    FailingFileSystem counting(posix_);
    files_ = &counting;
    scan(mixedBoard());
    const std::int64_t operations = counting.count(kind);
    EXPECT_GT(operations, 0);
    for (std::int64_t nth = 1; nth <= operations; ++nth) {
      FailingFileSystem failing(posix_);
      failing.failAt(kind, nth, EIO);
      files_ = &failing;
      try {
        scan(mixedBoard());
        ADD_FAILURE() << "operation " << nth << " of kind " << static_cast<int>(kind);
      } catch (const RuntimeFailure& failure) {
        EXPECT_EQ(failure.code(), EIO);
        EXPECT_EQ(failure.site().segment, 0x0002);
      }
    }
  }
  files_ = &posix_;
}

TEST_F(ScanTest, CountingPassLooksAtTheInterruptAtEveryBase) {
  InterruptOnDirectory interrupting(folder_.path(), interrupt_);
  replaceListFilesIn(interrupting);
  files_ = &interrupting;
  EXPECT_THROW(scan(mixedBoard()), Interrupted);
  // Stopped at the base after the first one counted: the total was never drawn.
  EXPECT_EQ(interrupting.directoriesOpened, 1);
  EXPECT_EQ(screenRow(7), row("Scanning directory lists ..... "));
}

using testing::linesStartingWith;
using testing::topicsBoard;

/// uploads.dat cut short while the run reads it is seen as a board in use is: each walk reads
/// it afresh from its first record, and where the walk's buffer runs out its size is asked. A
/// cut between the passes leaves the writing pass the bases still there; one made during a walk
/// is seen once the records the walk has read are used up: the walk ends where the file does
/// now, or, where that is before the records read, with code 100 for a record gone missing.
TEST_F(ScanTest, UploadsDatThatShrinksDuringTheRunIsSeen) {
  struct Case {
    const char* name;
    int bases;
    std::string when;   // the cut comes when the screen first shows this
    std::int64_t keep;  // the records of uploads.dat left
    int listed;         // the bases the list holds; -1 where the run ends with code 100
  };
  // The total is shown between the counting pass and the writing pass; a base's name and number
  // as the writing pass reaches it. 600 bases of 237 bytes are more than the walk's buffer of
  // 64 KiB holds.
  const Case cases[] = {
      {"between the passes, to two bases", 5, "files total", 2, 2},
      {"between the passes, to one base", 5, "files total", 1, 1},
      {"between the passes, to nothing", 5, "files total", 0, -1},
      {"in the writing pass, past the records read", 600, "Topic 10 #", 400, 400},
      {"in the writing pass, before the records read end", 5, "Topic 0 #", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory folder;
    writeBoard(topicsBoard(c.bases), folder.path());
    CutUploadsOnScreen cutting(folder.path() + "/data/uploads.dat", c.when, c.keep);
    Console console(cutting, interrupt_);
    MachineFileSystem files(folder.path());
    replaceListFilesIn(files);
    MachineListFileProbe listFileProbe(files);
    veldir::Run run(Platform{console, clock_, steadyClock_, files, listFileProbe});
    run.status.dataPath.assign("data/");
    run.uploadsName = "data/uploads.dat";
    run.verboseName = "data/verbose.dat";
    int error = 0;
    TextWriter list(files.createTextFile("FILES.TXT", error));
    PassedOverBases passedOver;
    try {
      scanFileBases(run, list, passedOver);
      EXPECT_EQ(linesStartingWith(folder.readFile("FILES.TXT"), "Topic "), c.listed);
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(c.listed, -1) << "code " << failure.code();
      EXPECT_EQ(failure.code(), 100);
      EXPECT_EQ(failure.site(), sites::kBaseRead);
    }
    EXPECT_TRUE(cutting.cut) << "the cut was never made";
  }
}

/// "failure CODE at SEGMENT:OFFSET" as RecordingRunObserver writes a runtime failure.
std::string failureAt(int code, CallSite site) {
  char text[64];
  std::snprintf(text, sizeof text, "failure %d at %X:%X", code, unsigned{site.segment},
                unsigned{site.offset});
  return text;
}

TEST_F(ScanTest, AWatchedScanTellsItsOpensAndCountsGoesOnPastAFailureAndWritesNothing) {
  struct Case {
    const char* what;
    int failedOpen;  // the scan's open (from 1) that fails with EIO, 0 for none
    std::vector<std::string> told;
  };
  const std::string general = "end directory file: " + failureAt(EIO, sites::kCountingOpen);
  const std::string uploads = "end uploads.dat: " + failureAt(EIO, sites::kUploadsOpen);
  const std::vector<std::string> counted = {
      "base 1",
      "base 2",
      "open directory file " + std::to_string(ENOENT) + " (none)",
      "base 3",
      "open directory file 0",
      "count 0 0 1",
      "base 4",
      "open directory file 0",
      "count 0 -5 1",
      "base 5",
      "open directory file 0",
      "count 2 100 2"};
  auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), counted.begin(), counted.end());
    return first;
  };
  const Case cases[] = {
      {"a clean board", 0,
       with({"open uploads.dat 0", "open verbose.dat 0", "base 0", "open directory file 0",
             "count 2 2 2"})},
      // The first base's directory file fails for the system: the next bases are still told.
      {"a directory file's open fails", 3,
       with({"open uploads.dat 0", "open verbose.dat 0", "base 0",
             "open directory file " + std::to_string(EIO) + " (none)", general})},
      // Without uploads.dat there is no base to count, but verbose.dat is still tried.
      {"uploads.dat's open fails",
       1,
       {"open uploads.dat " + std::to_string(EIO) + " (none)", uploads, "open verbose.dat 0"}},
  };
  for (const Case& c : cases) {
    FailingFileSystem failing(posix_);
    // The list file the fixture makes is the first open.
    if (c.failedOpen > 0) failing.failAt(FileOperation::kOpen, c.failedOpen + 1, EIO);
    files_ = &failing;
    veldir::Run run = makeRun(mixedBoard(), console_);
    const std::size_t before = failing.operations().size();
    testing::RecordingRunObserver observer;
    run.observer = &observer;
    countFileBases(run);
    EXPECT_EQ(observer.told, c.told) << c.what;
    for (std::size_t i = before; i < failing.operations().size(); ++i) {
      const CountedOperation& operation = failing.operations()[i];
      EXPECT_NE(operation.kind, FileOperation::kWrite) << c.what << ": " << operation.path;
    }
    for (int r = 1; r <= kScreenRows; ++r)
      EXPECT_EQ(screenRow(r), row("")) << c.what << ", row " << r;
    files_ = &posix_;
  }
}

}  // namespace
}  // namespace veldir
