// Failure injection: whole runs in-process on a small board, with the nth file operation of the
// run (each open, read, write, size query, close and folder listing in turn) made to fail with an
// I/O error, and each open and listing also with the board's own reasons (missing, may not be
// read) and the system's (no descriptors left, no memory). Where the program checks the
// operation itself it does what it says for that file (an open that fails for a reason of the
// board, an extended-description record that cannot be read); every other failure ends the run
// with the runtime failure report of the error's code. No run crashes or leaks, none writes a
// data file or leaves a file behind, and every run that fails leaves the previous list file as
// it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/run_end.h"
#include "board_builder.h"
#include "driver/call_site_table.h"
#include "driver/end_report.h"
#include "listing/call_sites.h"
#include "names/board_names.h"
#include "support/failing_file_system.h"
#include "support/in_process_run.h"
#include "support/memory_board.h"
#include "support/run_outcome.h"

namespace veldir {
namespace {

using testing::endsAsItsCodeSays;
using testing::MemoryBoard;

const std::string kBoard = R"(
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
  extended "Line one" "Line two"
  entry "TWO.ZIP" "second" blocks=16
  extended "Only line"
base "Hidden" file="HIDDEN" access="S90"
  entry "SECRET.ZIP" "never" blocks=1
base "Games" file="GAMES"
  entry "CHESS.ZIP" "chess" blocks=40
  extended "a" "b"
)";

const std::vector<std::string> kArguments = {"FILES.TXT", "notes.txt"};
const std::string kPrefile = "Prefile line one\r\nline two\r\n";

/// How a run ended.
struct Outcome {
  int exitCode = -1;
  std::string transcript;
  std::optional<std::string> listFile;  // none when there is no list file
  std::optional<CountedOperation> failed;
  int code = 0;  // the code the failed operation was given
};

/// The codes an open is made to fail with: the board's own reasons first, then the system's.
const int kBoardOpenFailures[] = {ENOENT, EACCES};
const int kSystemOpenFailures[] = {EIO, EMFILE, ENOMEM};

/// The board in memory, with a prefile.
class InjectedBoard {
 public:
  InjectedBoard() : folder_(kBoard) {
    folder_.writeFile("notes.txt", kPrefile);
    before_ = filesButTheList();
  }

  /// Runs veldir in-process with the nth operation failing with code (none for 0). The list file
  /// is removed first, or, with oldList, holds that text, so the run starts the same each time.
  Outcome run(std::int64_t nth, const std::optional<std::string>& oldList,
              std::vector<CountedOperation>* operations = nullptr, int code = EIO) {
    folder_.remove("FILES.TXT");
    if (oldList) folder_.writeFile("FILES.TXT", *oldList);
    Outcome outcome;
    {
      FailingFileSystem files(folder_);
      if (nth > 0) files.failAt(FileOperation::kAny, nth, code);
      outcome.code = code;
      testing::InProcessRun run;
      outcome.exitCode = run.run(kArguments, files);
      outcome.transcript = run.transcript();
      EXPECT_TRUE(testing::onlyPassedOverLines(outcome.exitCode, run.errors()));
      if (files.failed()) outcome.failed = files.operations().at(static_cast<std::size_t>(nth - 1));
      if (operations) *operations = files.operations();
    }
    outcome.listFile = folder_.readFile("FILES.TXT");
    EXPECT_EQ(filesButTheList(), before_) << "a data file was written or left behind";
    return outcome;
  }

  /// The list the board gives with one base's heading and entries left out.
  std::string listWithout(const std::string& fileName) {
    BoardSpec values = parseBoardDescription(kBoard);
    for (BaseSpec& base : values.bases) {
      if (base.fileName == fileName) base.headerCount = 0;
    }
    testing::MemoryFileSystem other;
    testing::loadBoard(other, values);
    other.writeFile("notes.txt", kPrefile);
    testing::InProcessRun run;
    EXPECT_EQ(run.run(kArguments, other), 0);
    return other.readFile("FILES.TXT").value_or("");
  }

 private:
  std::map<std::string, std::string> filesButTheList() const {
    std::map<std::string, std::string> files = folder_.files();
    files.erase("FILES.TXT");
    return files;
  }

  MemoryBoard folder_;
  std::map<std::string, std::string> before_;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    found.push_back(line);
  return found;
}

/// True when list is clean with some extended-description lines left out, and nothing else.
bool lacksOnlyExtendedLines(const std::string& list, const std::string& clean) {
  const std::vector<std::string> got = lines(list);
  const std::vector<std::string> all = lines(clean);
  std::size_t g = 0;
  for (const std::string& line : all) {
    if (g < got.size() && got[g] == line) {
      ++g;
    } else if (!line.starts_with("                          :")) {
      return false;
    }
  }
  return g == got.size() && got.size() < all.size();
}

bool isDirectoryFile(const std::string& path) {
  return path.ends_with(".dir");
}

bool isBoardOpenFailure(int code) {
  return std::find(std::begin(kBoardOpenFailures), std::end(kBoardOpenFailures), code) !=
         std::end(kBoardOpenFailures);
}

/// Checks a run whose operation failed against what the program does for that operation.
void expectHandled(const Outcome& got, const std::string& clean, InjectedBoard& board,
                   bool beforeListFile, const std::optional<std::string>& oldList) {
  ASSERT_TRUE(got.failed) << "the chosen operation was never made";
  const CountedOperation& op = *got.failed;
  SCOPED_TRACE(::testing::Message() << "operation " << static_cast<int>(op.kind) << " on "
                                    << op.path << " failing with " << got.code);
  EXPECT_TRUE(endsAsItsCodeSays(got.exitCode, got.transcript, {0, 1, got.code}));
  // A run that fails leaves the previous list exactly as it was (or none, where none was).
  if (got.exitCode != 0) {
    EXPECT_EQ(got.listFile, oldList);
  }
  if (beforeListFile && op.path.ends_with("uploads.dat")) {
    // Start-up reads uploads.dat quietly to know the directory files: a failure there only
    // ends that search.
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.listFile, clean);
    return;
  }
  const std::string last = testing::lastLine(got.transcript);
  if (op.kind == FileOperation::kList) {
    if (isBoardOpenFailure(got.code)) {
      // A folder that may not be read finds names as they stand only: this board's all do.
      EXPECT_EQ(got.exitCode, 0);
      EXPECT_EQ(got.listFile, clean);
    } else {
      EXPECT_EQ(got.exitCode, got.code);
      EXPECT_EQ(last, runtimeFailureText(got.code, kFolderReadSite));
    }
    return;
  }
  if (op.kind == FileOperation::kOpen) {
    if (op.path == "status.dat") {
      EXPECT_EQ(got.exitCode, 1);
      EXPECT_EQ(last, "STATUS.DAT: File not found.");
    } else if (op.path == "FILES.TXT") {
      EXPECT_EQ(got.exitCode, 1);
      EXPECT_EQ(last, "** Unable to open output file \"FILES.TXT\"");
    } else if (op.path == "notes.txt") {
      // A prefile that does not open is passed over, whatever the reason.
      EXPECT_EQ(got.exitCode, 0);
      EXPECT_EQ(kPrefile + got.listFile.value_or(""), clean);
    } else if ((op.path.ends_with("uploads.dat") || op.path.ends_with("verbose.dat")) &&
               isBoardOpenFailure(got.code)) {
      EXPECT_EQ(got.exitCode, 1);
      EXPECT_EQ(last, "** Error opening \"" + op.path + "\"");
    } else if (op.path.ends_with("uploads.dat") || op.path.ends_with("verbose.dat")) {
      // The system's failure, not the board's: its runtime failure, at the open that met it.
      const CallSite site =
          op.path.ends_with("uploads.dat") ? sites::kUploadsOpen : sites::kVerboseOpen;
      EXPECT_EQ(got.exitCode, got.code);
      EXPECT_EQ(last, runtimeFailureText(got.code, site));
    } else if (isDirectoryFile(op.path) && isBoardOpenFailure(got.code)) {
      // The counting pass then adds nothing for the base, or the writing pass leaves it out.
      const std::string base = std::filesystem::path(op.path).stem().string();
      EXPECT_EQ(got.exitCode, 0);
      EXPECT_TRUE(got.listFile == clean || got.listFile == board.listWithout(base))
          << got.listFile.value_or("(none)");
    } else if (isDirectoryFile(op.path)) {
      EXPECT_EQ(got.exitCode, got.code);  // the system's failure, not the board's: reported
    } else {
      ADD_FAILURE() << "an open of an unexpected file";
    }
    return;
  }
  if (op.kind == FileOperation::kReadAt && op.path.ends_with("verbose.dat")) {
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_TRUE(lacksOnlyExtendedLines(got.listFile.value_or(""), clean))
        << got.listFile.value_or("(none)");
    return;
  }
  EXPECT_EQ(got.exitCode, EIO);
}

/// Runs the board once cleanly, then once for every operation of that run, failing it.
void injectEveryFailure(const std::optional<std::string>& oldList) {
  InjectedBoard board;
  std::vector<CountedOperation> operations;
  const Outcome clean = board.run(0, oldList, &operations);
  ASSERT_EQ(clean.exitCode, 0) << clean.transcript;
  ASSERT_TRUE(clean.listFile && clean.listFile->starts_with(kPrefile + "\r\n\r\nGeneral\r\n"));
  std::size_t created = operations.size();
  for (std::size_t i = 0; i < operations.size(); ++i) {
    if (operations[i].kind == FileOperation::kOpen && operations[i].path == "FILES.TXT") {
      created = i;
      break;
    }
  }
  ASSERT_LT(created, operations.size());
  for (std::size_t i = 0; i < operations.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i + 1) + " of " + std::to_string(operations.size()));
    std::vector<int> codes = {EIO};
    if (operations[i].kind == FileOperation::kOpen || operations[i].kind == FileOperation::kList) {
      codes.assign(std::begin(kBoardOpenFailures), std::end(kBoardOpenFailures));
      codes.insert(codes.end(), std::begin(kSystemOpenFailures), std::end(kSystemOpenFailures));
    }
    for (const int code : codes) {
      const Outcome got = board.run(static_cast<std::int64_t>(i + 1), oldList, nullptr, code);
      ASSERT_TRUE(got.failed);
      EXPECT_EQ(got.failed->kind, operations[i].kind);
      EXPECT_EQ(got.failed->path, operations[i].path);
      expectHandled(got, *clean.listFile, board, i < created, oldList);
    }
  }
  // One past the last operation: nothing fails and the run is the clean one.
  const Outcome after = board.run(static_cast<std::int64_t>(operations.size() + 1), oldList);
  EXPECT_FALSE(after.failed);
  EXPECT_EQ(after.listFile, clean.listFile);
}

TEST(FailureInjection, EveryOperationOfARunFailsInTurn) {
  injectEveryFailure(std::nullopt);
}

TEST(FailureInjection, EveryOperationFailsInTurnWhenTheListFileIsThereFromBefore) {
  injectEveryFailure("an old list\r\n");
}

/// The size of each write of the list file in the test of the forms' writes: small, so that a
/// small board's page and document are written in many writes, whatever the writer's own size.
constexpr std::size_t kSmallWriteBytes = 8 * 1024;

/// A board whose web page and JSON document fill a buffer of kSmallWriteBytes many times over, in
/// the contents as well as in the bases: the writes of those forms fail at every step in turn.
std::string manyBasesBoard() {
  std::string description = "status path=\"data/\"\n";
  for (int b = 0; b < 400; ++b) {
    const std::string name = "B" + std::to_string(b);
    description += "base \"File base number " + std::to_string(b) + "\" file=\"" + name + "\"\n";
    for (int e = 0; e < 3; ++e) {
      description += "  entry \"" + name + "_" + std::to_string(e) + ".ZIP\" \"file " +
                     std::to_string(e) + " of base " + name + "\" blocks=8\n";
    }
  }
  return description;
}

/// The row of the call-site table whose runtime failure report of EIO the transcript shows; none
/// where it shows none.
std::optional<NamedCallSite> reportedSite(const std::string& transcript) {
  for (const NamedCallSite& row : kCallSites) {
    if (transcript.find(runtimeFailureText(EIO, row.site)) != std::string::npos) return row;
  }
  return std::nullopt;
}

/// A site as the report writes it.
std::string placeOf(CallSite site) {
  const std::string text = runtimeFailureText(EIO, site);
  return text.substr(text.rfind(' ') + 1);
}

/// A site as an ordered key.
std::pair<int, int> keyOf(CallSite site) {
  return {site.segment, site.offset};
}

TEST(FailureInjection, AFailedWriteOfAPageOrADocumentIsReportedAtThatFormsOwnSite) {
  struct Form {
    std::string option;
    std::vector<CallSite> ownSites;  // what the form's writer reports, and the list file's close
    std::vector<CallSite> filledAt;  // the steps at which this board fills the buffer
  };
  const std::vector<Form> forms = {
      {"--html",
       {sites::kPageBases, sites::kPageHeading, sites::kPageEntry, sites::kPageBaseEnd,
        sites::kListFileClose},
       {sites::kPageBases, sites::kPageHeading, sites::kPageEntry, sites::kListFileClose}},
      {"--json",
       {sites::kJsonBases, sites::kJsonHeading, sites::kJsonEntry, sites::kJsonBaseEnd,
        sites::kListFileClose},
       {sites::kJsonHeading, sites::kJsonEntry, sites::kListFileClose}},
  };
  MemoryBoard board(manyBasesBoard());
  for (const Form& form : forms) {
    SCOPED_TRACE(form.option);
    const std::vector<std::string> arguments = {"FILES.TXT", form.option};
    std::int64_t writes = 0;
    {
      FailingFileSystem files(board);
      files.writeInChunksOf(kSmallWriteBytes);
      testing::InProcessRun run;
      ASSERT_EQ(run.run(arguments, files), 0) << run.transcript();
      writes = files.count(FileOperation::kWrite);
      // The page or the document is many writes long.
      ASSERT_GT(board.readFile("FILES.TXT").value_or("").size(), 10 * kSmallWriteBytes);
    }
    std::set<std::pair<int, int>> seen;
    for (std::int64_t nth = 1; nth <= writes; ++nth) {
      board.remove("FILES.TXT");
      FailingFileSystem files(board);
      files.writeInChunksOf(kSmallWriteBytes);
      files.failAt(FileOperation::kWrite, nth, EIO);
      testing::InProcessRun run;
      EXPECT_EQ(run.run(arguments, files), EIO);
      const std::optional<NamedCallSite> row = reportedSite(run.transcript());
      ASSERT_TRUE(row) << run.transcript();
      EXPECT_NE(std::find(form.ownSites.begin(), form.ownSites.end(), row->site),
                form.ownSites.end())
          << "write " << nth << " reported at " << row->what;
      seen.insert(keyOf(row->site));
      EXPECT_FALSE(board.readFile("FILES.TXT")) << "a list left behind";
    }
    // The steps that fill the buffer somewhere on this board all had a write fail.
    for (const CallSite site : form.filledAt) {
      EXPECT_TRUE(seen.contains(keyOf(site))) << "no failed write at " << placeOf(site);
    }
  }
}

}  // namespace
}  // namespace veldir
