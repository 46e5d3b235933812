// Every class of damage a board can show veldir, with the outcome each one has: the exit code,
// the report line that ends the transcript (or, once standard output has failed, standard
// error), the list file where its content is known, and the board's files, which come out of
// every run byte for byte as they went in.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/list_file_text.h"
#include "support/list_form_text.h"
#include "support/list_schema_check.h"
#include "support/process_setup.h"
#include "support/run_outcome.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::lastLine;
using testing::ProcessSetup;
using testing::StandardOutput;
using testing::withoutSites;

// A visible base with an extended description and a hidden one.
const std::string kBoard = R"(
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
  extended "Line one" "Line two"
  entry "TWO.ZIP" "second" blocks=16
base "Hidden" file="HIDDEN" access="S90"
  entry "SECRET.ZIP" "never" blocks=1
)";

const std::string kIndent = "                          :";
const std::string kHeading = "\r\n\r\nGeneral\r\n-------\r\n" + testing::kPointsColumns;
const std::string kOne = " ONE.ZIP 1   0   first\r\n";
const std::string kOneExtended = kIndent + "Line one\r\n" + kIndent + "Line two\r\n";
const std::string kTwo = " TWO.ZIP 2   0   second\r\n";
const std::string kClean = kHeading + kOne + kOneExtended + kTwo;
const std::string kWithoutExtended = kHeading + kOne + kTwo;
/// Standard error's line after a failure that came once the new list was in place.
const std::string kListInPlace =
    "veldir: the new list is in place in \"FILES.TXT\"; what failed came after it\n";

const std::string kRuntimeError100 = "Runtime error 100 at XXXX:XXXX.";

// Every length byte is 255, one past each field: each text must come out cut to its field.
const std::string kLongFields = "status path=\"data/\"\nbase \"" + std::string(40, 'N') +
                                "\" namelen=255 file=\"" + std::string(121, 'F') +
                                "\" filelen=255 accesslen=255\n"
                                "  entry \"ABCDEFGH.ZIP\" \"" +
                                std::string(60, 'D') +
                                "\" namelen=255 desclen=255 blocks=8 points=3\n"
                                "  extended \"" +
                                std::string(50, 'E') + "\" \"second\" \"third\" \"" +
                                std::string(50, 'L') +
                                "\" len1=255 len4=255\n"
                                "base \"Staff\" file=\"STAFF\" access=\"S99\" accesslen=255\n"
                                "  entry \"HIDDEN.ZIP\" \"not listed\"\n";
const std::string kLongFieldsList =
    "\r\n\r\n" + std::string(40, 'N') + "\r\n" + std::string(40, '-') + "\r\n" +
    testing::kPointsColumns + " ABCDEFGH.ZIP 1   3   " + std::string(60, 'D') + "\r\n" + kIndent +
    std::string(50, 'E') + "\r\n" + kIndent + "second\r\n" + kIndent + "third\r\n" + kIndent +
    std::string(50, 'L') + "\r\n";

struct DamageCase {
  const char* name;
  /// The board description, damage included.
  std::string board;
  /// Changes the builder cannot make (a FIFO, permissions), made before the run.
  std::function<void(const BoardFolder&)> setUp;
  std::vector<std::string> arguments;
  int exitCode;
  /// The last line of the transcript; empty for a run that ends normally (its last line is then
  /// the progress display's percentage row).
  std::string report;
  /// The list file FILES.TXT, when its content is known.
  std::optional<std::string> listFile;
  ProcessSetup process{};
  /// What standard error holds: the report, when standard output fails; the bases passed over
  /// of a run that made its list.
  std::string errors{};
  /// The case needs file permissions to apply (it runs as nobody when the tests run as root).
  bool needsPermissions = false;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

/// The board with one more damage statement (or any other statements) after it.
std::string with(const std::string& statements) {
  return kBoard + statements + "\n";
}

std::function<void(const BoardFolder&)> makeFifo(const std::string& name) {
  return
      [name](const BoardFolder& folder) { ASSERT_EQ(mkfifo(folder.path(name).c_str(), 0666), 0); };
}

std::function<void(const BoardFolder&)> makeFolder(const std::string& name) {
  return [name](const BoardFolder& folder) { folder.makeDirectory(name); };
}

/// Opens the whole board to every user (the run may go as nobody), then gives one file the
/// given mode bits.
std::function<void(const BoardFolder&)> onlyMode(const std::string& name, mode_t mode) {
  return [name, mode](const BoardFolder& folder) {
    namespace fs = std::filesystem;
    fs::permissions(folder.path(), fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
    }
    if (!fs::exists(folder.path(name))) folder.writeFile(name, "a line\r\n");
    ASSERT_EQ(chmod(folder.path(name).c_str(), mode), 0);
  };
}

/// Opens the whole board to every user, with a list file from before (when oldList is given),
/// then takes the right to write to the board's folder away: no file can be made beside the
/// list file.
std::function<void(const BoardFolder&)> folderMayNotBeWritten(
    const std::optional<std::string>& oldList) {
  return [oldList](const BoardFolder& folder) {
    onlyMode("status.dat", 0666)(folder);
    if (oldList) {
      folder.writeFile("FILES.TXT", *oldList);
      ASSERT_EQ(chmod(folder.path("FILES.TXT").c_str(), 0666), 0);
    }
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  };
}

std::function<void(const BoardFolder&)> listFileFromBefore(const std::string& list) {
  return [list](const BoardFolder& folder) { folder.writeFile("FILES.TXT", list); };
}

/// What standard error holds after a run that passed over the visible base, General, for that
/// reason, and listed the rest.
std::string passedOver(const std::string& reason) {
  return "veldir: base #0 \"General\" passed over: \"data/GENERAL.dir\" " + reason +
         "\nveldir: 1 base passed over; veldir-explain with the same arguments tells why\n";
}

const std::vector<std::string> kList = {"FILES.TXT"};
const std::string kOldList = "last night's list\r\n";

const DamageCase kCases[] = {
    // Files shorter than one record.
    {"statusShorterThanARecord",
     with("truncate \"status.dat\" 5665"),
     {},
     kList,
     100,
     kRuntimeError100,
     std::nullopt},
    {"statusEmpty",
     with("truncate \"status.dat\" 0"),
     {},
     kList,
     100,
     kRuntimeError100,
     std::nullopt},
    {"uploadsShorterThanARecord",
     with("truncate \"data/uploads.dat\" 236"),
     {},
     kList,
     100,
     kRuntimeError100,
     ""},
    {"uploadsEmpty", with("truncate \"data/uploads.dat\" 0"), {}, kList, 100, kRuntimeError100, ""},
    {"visibleDirectoryShorterThanItsHeader",
     with("truncate \"data/GENERAL.dir\" 145"),
     {},
     kList,
     100,
     kRuntimeError100,
     ""},
    {"hiddenDirectoryShorterThanItsHeaderIsNeverOpened",
     with("truncate \"data/HIDDEN.dir\" 3"),
     {},
     kList,
     0,
     "",
     kClean},
    // Trailing partial records are not records.
    {"statusWithAPartialSecondRecord",
     with("append \"status.dat\" 5665"),
     {},
     kList,
     0,
     "",
     kClean},
    {"uploadsWithAPartialRecord",
     with("append \"data/uploads.dat\" 236"),
     {},
     kList,
     0,
     "",
     kClean},
    {"directoryWithAPartialRecord",
     with("append \"data/GENERAL.dir\" 145"),
     {},
     kList,
     0,
     "",
     kClean},
    {"verboseWithAPartialRecord",
     with("append \"data/verbose.dat\" 203"),
     {},
     kList,
     0,
     "",
     kClean},
    // Length bytes past their fields are cut to the field.
    {"lengthBytesPastTheirFields", kLongFields, {}, kList, 0, "", kLongFieldsList},
    // Header counts.
    {"headerCountHuge",
     with("patch \"data/GENERAL.dir\" 79 \"\\xFF\\x7F\""),
     {},
     kList,
     0,
     "",
     kClean},
    {"headerCountNegative",
     with("patch \"data/GENERAL.dir\" 79 \"\\xFF\\xFF\""),
     {},
     kList,
     0,
     "",
     ""},
    {"headerCountMostNegative",
     with("patch \"data/GENERAL.dir\" 79 \"\\x00\\x80\""),
     {},
     kList,
     0,
     "",
     ""},
    {"headerCountZero", with("patch \"data/GENERAL.dir\" 79 \"\\x00\\x00\""), {}, kList, 0, "", ""},
    // Extended-description indexes that lead nowhere (ONE.ZIP's index is at 146 + 131).
    {"verboseIndexNegative",
     with("patch \"data/GENERAL.dir\" 277 \"\\xF9\\xFF\\xFF\\xFF\""),
     {},
     kList,
     0,
     "",
     kWithoutExtended},
    {"verboseIndexMostNegative",
     with("patch \"data/GENERAL.dir\" 277 \"\\x00\\x00\\x00\\x80\""),
     {},
     kList,
     0,
     "",
     kWithoutExtended},
    {"verboseIndexPastTheEnd",
     with("patch \"data/GENERAL.dir\" 277 \"\\x01\\x00\\x00\\x00\""),
     {},
     kList,
     0,
     "",
     kWithoutExtended},
    {"verboseIndexLargest",
     with("patch \"data/GENERAL.dir\" 277 \"\\xFF\\xFF\\xFF\\x7F\""),
     {},
     kList,
     0,
     "",
     kWithoutExtended},
    // Data files that are not regular files open as missing ones, and nothing waits on a FIFO.
    {"statusIsAFolder", with("remove \"status.dat\""), makeFolder("status.dat"), kList, 1,
     "STATUS.DAT: File not found.", std::nullopt},
    {"statusIsAFifo", with("remove \"status.dat\""), makeFifo("status.dat"), kList, 1,
     "STATUS.DAT: File not found.", std::nullopt},
    {"uploadsIsAFolder", with("remove \"data/uploads.dat\""), makeFolder("data/uploads.dat"), kList,
     1, "** Error opening \"data/uploads.dat\"", ""},
    {"uploadsIsAFifo", with("remove \"data/uploads.dat\""), makeFifo("data/uploads.dat"), kList, 1,
     "** Error opening \"data/uploads.dat\"", ""},
    {"verboseIsAFifo", with("remove \"data/verbose.dat\""), makeFifo("data/verbose.dat"), kList, 1,
     "** Error opening \"data/verbose.dat\"", ""},
    {"verboseIsADevice", with("remove \"data/verbose.dat\""),
     [](const BoardFolder& folder) {
       ASSERT_EQ(symlink("/dev/zero", folder.path("data/verbose.dat").c_str()), 0);
     },
     kList, 1, "** Error opening \"data/verbose.dat\"", ""},
    {"directoryIsAFolder",
     with("remove \"data/GENERAL.dir\""),
     makeFolder("data/GENERAL.dir"),
     kList,
     0,
     "",
     "",
     {},
     passedOver("is not a regular file")},
    {"directoryIsAFifo",
     with("remove \"data/GENERAL.dir\""),
     makeFifo("data/GENERAL.dir"),
     kList,
     0,
     "",
     "",
     {},
     passedOver("is not a regular file")},
    {"prefileIsAFolder", kBoard, makeFolder("notes"), {"FILES.TXT", "notes"}, 0, "", kClean},
    {"listFileIsAFolder", kBoard, makeFolder("FILES.TXT"), kList, 1,
     "** Unable to open output file \"FILES.TXT\"", std::nullopt},
    // Files that may not be read or written.
    {"statusMayNotBeWritten",
     kBoard,
     onlyMode("status.dat", 0444),
     kList,
     1,
     "STATUS.DAT: File not found.",
     std::nullopt,
     {},
     "veldir: status.dat is there but may not be written (VELDIR_READ_ONLY=1 lets veldir read "
     "it)\n",
     true},
    {"uploadsMayNotBeWritten",
     kBoard,
     onlyMode("data/uploads.dat", 0444),
     kList,
     1,
     "** Error opening \"data/uploads.dat\"",
     "",
     {},
     "",
     true},
    {"verboseMayNotBeRead",
     kBoard,
     onlyMode("data/verbose.dat", 0200),
     kList,
     1,
     "** Error opening \"data/verbose.dat\"",
     "",
     {},
     "",
     true},
    {"directoryMayNotBeWritten",
     kBoard,
     onlyMode("data/GENERAL.dir", 0444),
     kList,
     0,
     "",
     "",
     {},
     passedOver("may not be written (VELDIR_READ_ONLY=1 lets veldir read it)"),
     true},
    {"directoryMayNotBeRead",
     kBoard,
     onlyMode("data/GENERAL.dir", 0200),
     kList,
     0,
     "",
     "",
     {},
     passedOver("may not be read"),
     true},
    {"prefileMayNotBeRead",
     kBoard,
     onlyMode("notes", 0200),
     {"FILES.TXT", "notes"},
     0,
     "",
     kClean,
     {},
     "",
     true},
    {"listFileMayNotBeWritten",
     kBoard,
     onlyMode("FILES.TXT", 0444),
     kList,
     1,
     "** Unable to open output file \"FILES.TXT\"",
     std::nullopt,
     {},
     "",
     true},
    // The list file cannot be written.
    {"listFileOnAFullDevice",
     kBoard,
     {},
     {"/dev/full"},
     101,
     "Runtime error 101 at XXXX:XXXX.",
     std::nullopt},
    {"listFileOnAFullDeviceAfterAPrefile",
     with("remove \"data/uploads.dat\""),
     [](const BoardFolder& folder) { folder.writeFile("notes", "a line\r\n"); },
     {"/dev/full", "notes"},
     101,
     "Runtime error 101 at XXXX:XXXX.",
     std::nullopt},
    // No temporary file can be made beside it: written in place, as ever; a new one cannot be
    // made at all.
    {"listFileInAFolderThatMayNotBeWritten",
     kBoard,
     folderMayNotBeWritten(kOldList),
     kList,
     0,
     "",
     kClean,
     {},
     "",
     true},
    {"newListFileInAFolderThatMayNotBeWritten",
     kBoard,
     folderMayNotBeWritten(std::nullopt),
     kList,
     1,
     "** Unable to open output file \"FILES.TXT\"",
     std::nullopt,
     {},
     "",
     true},
    // The system fails veldir, not the board: no descriptor left for a directory file. The
    // run ends with that error's code and the list from before stays.
    {"tooFewFileDescriptors",
     kBoard,
     listFileFromBefore(kOldList),
     kList,
     24,
     "Runtime error 024 at XXXX:XXXX.",
     kOldList,
     {.limits = {{RLIMIT_NOFILE, 6}}}},
    {"listFileInAMissingFolder",
     kBoard,
     {},
     {"nofolder/FILES.TXT"},
     1,
     "** Unable to open output file \"nofolder/FILES.TXT\"",
     std::nullopt},
    // Standard output fails: the run never ends with 0, and the report goes to standard error.
    // The transcript goes out at the end, once the new list is in place, which is said too.
    {"outputClosed",
     kBoard,
     {},
     kList,
     9,
     "",
     kClean,
     {.output = StandardOutput::kClosed},
     "Runtime error 009 at XXXX:XXXX.\n" + kListInPlace},
    {"outputOnAFullDevice",
     kBoard,
     {},
     kList,
     101,
     "",
     kClean,
     {.output = StandardOutput::kFullDevice},
     "Runtime error 101 at XXXX:XXXX.\n" + kListInPlace},
    {"outputReaderGone",
     kBoard,
     {},
     kList,
     32,
     "",
     kClean,
     {.output = StandardOutput::kReaderGone},
     "Runtime error 032 at XXXX:XXXX.\n" + kListInPlace},
    {"outputClosedAndUploadsMissing",
     with("remove \"data/uploads.dat\""),
     {},
     kList,
     1,
     "",
     "",
     {.output = StandardOutput::kClosed},
     "** Error opening \"data/uploads.dat\"\nRuntime error 009 at XXXX:XXXX.\n"},
    {"outputClosedAndStatusShort",
     with("truncate \"status.dat\" 10"),
     {},
     kList,
     100,
     "",
     std::nullopt,
     {.output = StandardOutput::kClosed},
     "Runtime error 100 at XXXX:XXXX.\nRuntime error 009 at XXXX:XXXX.\n"},
    // A report on standard error shows the board's bytes as glyphs: the escape sequence in this
    // data path never reaches the terminal behind it.
    {"outputClosedAndAnEscapeInTheDataPath",
     "status path=\"\\x1B]0;x\\x07/\"\nremove \"\\x1B]0;x\\x07/uploads.dat\"\n",
     {},
     kList,
     1,
     "",
     std::nullopt,
     {.output = StandardOutput::kClosed},
     "** Error opening \"\u2190]0;x\u2022/uploads.dat\"\nRuntime error 009 at XXXX:XXXX.\n"},
};

class DamageClass : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageClass, HasItsDefinedOutcome) {
  const DamageCase& c = GetParam();
  ProcessSetup process = c.process;
  process.timeoutSeconds = 20;
  if (c.needsPermissions && geteuid() == 0) process.user = testing::kNobody;
  BoardFolder folder(c.board);
  if (c.setUp) c.setUp(folder);
  const auto before = folder.files("FILES.TXT");

  const auto result = runProcessWith(process, testing::veldirBinary(), c.arguments, folder.path());

  EXPECT_EQ(result.signal, 0) << "killed: a crash or a hang";
  EXPECT_EQ(result.exitCode, c.exitCode);
  if (c.process.output == StandardOutput::kPipe) {
    const std::string last = withoutSites(lastLine(result.output));
    if (c.report.empty()) {
      EXPECT_TRUE(last.starts_with("Percent done")) << result.output;
    } else {
      EXPECT_TRUE(last.ends_with(c.report)) << result.output;
    }
  }
  EXPECT_EQ(withoutSites(result.errors), c.errors);
  if (c.listFile) {
    EXPECT_EQ(folder.readFile("FILES.TXT"), *c.listFile);
  }
  EXPECT_EQ(folder.files("FILES.TXT"), before) << "a data file was written";
}

/// What a run of a case left: its exit code, its output and errors, and FILES.TXT (none when
/// there is none).
struct CaseRun {
  int exitCode = 0;
  std::string output;
  std::string errors;
  std::optional<std::string> listBefore;
  std::optional<std::string> list;
};

std::optional<std::string> listFileOf(const BoardFolder& folder) {
  if (!std::filesystem::exists(folder.path("FILES.TXT"))) return std::nullopt;
  return folder.readFile("FILES.TXT");
}

/// Runs the case on a board of its own, with more arguments after its own.
CaseRun runCase(const DamageCase& c, const std::vector<std::string>& more) {
  ProcessSetup process = c.process;
  process.timeoutSeconds = 20;
  if (c.needsPermissions && geteuid() == 0) process.user = testing::kNobody;
  BoardFolder folder(c.board);
  if (c.setUp) c.setUp(folder);
  std::vector<std::string> arguments = c.arguments;
  arguments.insert(arguments.end(), more.begin(), more.end());
  CaseRun run;
  run.listBefore = listFileOf(folder);
  const auto result = runProcessWith(process, testing::veldirBinary(), arguments, folder.path());
  EXPECT_EQ(result.signal, 0) << "killed: a crash or a hang";
  run.exitCode = result.exitCode;
  run.output = result.output;
  run.errors = result.errors;
  run.list = listFileOf(folder);
  return run;
}

// The list's other forms on every class of damage: each run ends as the run without the option
// does (exit code, screen, errors); where that run wrote a list, the form's list shows the same
// text; where it left the list as it was (or made none), so does the form's run.
TEST_P(DamageClass, EndsTheSameWayInEveryFormOfTheList) {
  const DamageCase& c = GetParam();
  const CaseRun text = runCase(c, {});
  const bool written = text.list != text.listBefore;
  for (const std::string form : {"--utf8", "--html", "--json"}) {
    const CaseRun formed = runCase(c, {form});
    EXPECT_EQ(formed.exitCode, text.exitCode) << form;
    EXPECT_EQ(withoutSites(formed.output), withoutSites(text.output)) << form;
    EXPECT_EQ(withoutSites(formed.errors), withoutSites(text.errors)) << form;
    ASSERT_EQ(formed.list.has_value(), text.list.has_value()) << form;
    if (!text.list) continue;
    if (written) {
      EXPECT_EQ(testing::listFormMismatch(form, *formed.list, *text.list), "");
      if (form == "--json") testing::expectFollowListSchema({*formed.list});
    } else {
      EXPECT_EQ(*formed.list, *text.list) << form << ": the list from before did not stay";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, DamageClass, ::testing::ValuesIn(kCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace veldir
