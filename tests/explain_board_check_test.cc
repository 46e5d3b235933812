// veldir-explain's board check on a table of boards, each run through both built programs: the
// check's rows, text and JSON, and its verdict (list N entries, or stop with a message and an
// exit code) against what veldir then does on the same board.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/json_syntax.h"
#include "support/process_setup.h"
#include "support/program_process.h"
#include "support/run_outcome.h"

namespace veldir {
namespace {

namespace fs = std::filesystem;
using testing::BoardFolder;
using testing::explainBinary;
using testing::ProcessResult;
using testing::ProcessSetup;

const std::string kBoard = R"(
status path="data/"
base "Main" file="MAIN"
  entry "A.ZIP" "a"
  entry "B.ZIP" "b"
base "More" file="MORE"
  entry "C.ZIP" "c"
base "Sysop" file="SYSOP" access="S99"
  entry "D.ZIP" "d"
)";

/// A board whose data path names drive C.
const std::string kDriveBoard = R"(
status path="C:\\BBS\\"
base "Main" file="MAIN"
  entry "A.ZIP" "a"
)";

struct CheckCase {
  const char* name;
  std::string board;
  /// Changes the builder cannot make, made before the runs.
  std::function<void(const BoardFolder&)> setUp;
  /// VELDIR_DRIVE_C for both programs: a folder of the board (set when given).
  std::optional<std::string> driveC;
  /// Both programs run as nobody when the tests run as root, so that file permissions apply.
  bool needsPermissions;
  /// Texts the text report holds ("{board}" stands for the board's folder).
  std::vector<std::string> text;
  /// Texts the JSON report holds.
  std::vector<std::string> json;
  /// Whether veldir lists the board (the case is meant to show that).
  bool veldirLists;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

/// Every name below the board's folder but status.dat made lower case, folders included.
void lowerCaseNames(const BoardFolder& folder) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
    paths.push_back(entry.path());
  // The deepest first, so that a folder is renamed after what it holds.
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
    std::string leaf = it->filename().string();
    if (leaf == "status.dat") continue;
    for (char& c : leaf)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(*it, it->parent_path() / leaf);
  }
}

/// Opens the whole board to every user, then gives one file the mode given.
std::function<void(const BoardFolder&)> onlyMode(const std::string& name, mode_t mode) {
  return [name, mode](const BoardFolder& folder) {
    fs::permissions(folder.path(), fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
    }
    ASSERT_EQ(chmod(folder.path(name).c_str(), mode), 0);
  };
}

const CheckCase kCases[] = {
    {"exactNames",
     kBoard,
     {},
     std::nullopt,
     false,
     {"  base 0           \"data/MAIN.dir\"\n    opens          \"data/MAIN.dir\", 2 entries "
      "listed\n",
      "  uploads.dat      \"data/uploads.dat\"\n    opens          \"data/uploads.dat\", 3 bases\n",
      "  1 hidden base: veldir does not open its directory file\n"},
     {"{\"file\":\"directory file\",\"base\":1,\"formed\":\"data/MORE.dir\",\"resolvesTo\":"
      "\"data/MORE.dir\",\"components\":[{\"formed\":\"data\",\"entry\":\"data\",\"rule\":"
      "\"exact\",\"caseMatches\":[]},{\"formed\":\"MORE.dir\",\"entry\":\"MORE.dir\",\"rule\":"
      "\"exact\",\"caseMatches\":[]}],\"verdict\":\"opens\",\"entries\":1,\"passedOver\":false}",
      "\"hiddenBases\":1,"},
     true},
    {"lowerCaseNames",
     R"(
status path="DATA\\"
base "Main" file="MAIN"
  entry "A.ZIP" "a"
)",
     lowerCaseNames,
     std::nullopt,
     false,
     {"  base 0           \"DATA\\MAIN.dir\"\n    \"DATA\"         -> \"data\" (letter case)\n"
      "    \"MAIN.dir\"     -> \"main.dir\" (letter case)\n"
      "    opens          \"data/main.dir\", 1 entry listed\n"},
     {"{\"formed\":\"MAIN.dir\",\"entry\":\"main.dir\",\"rule\":\"letter case\","
      "\"caseMatches\":[]}]"},
     true},
    // A data path whose folder ends in a dot and a blank: it is found without them, as DATA
    // by case.
    {"trailingDots",
     R"(
status path="DATA. /"
base "Main" file="MAIN"
  entry "A.ZIP" "a"
)",
     [](const BoardFolder& folder) { fs::rename(folder.path("DATA. "), folder.path("data")); },
     std::nullopt,
     false,
     {"  base 0           \"DATA. /MAIN.dir\"\n"
      "    \"DATA. \"       -> \"data\" (trailing dots and blanks dropped)\n"
      "    opens          \"data/MAIN.dir\", 1 entry listed\n"},
     {"{\"formed\":\"DATA. \",\"entry\":\"data\",\"rule\":\"trailing dots and blanks "
      "dropped\",\"caseMatches\":[]}"},
     true},
    // Two files equal to the formed name but for case: the first in byte order is read, the one
    // of the hidden base here, with its one entry.
    {"twoCaseMatches",
     R"(
status path="data/"
base "Listed" file="Main"
  entry "A.ZIP" "a"
  entry "B.ZIP" "b"
base "Hidden" file="MAIN" access="S99"
  entry "C.ZIP" "c"
rename "data/Main.dir" "data/main.dir"
)",
     {},
     std::nullopt,
     false,
     {"    \"Main.dir\"     -> \"MAIN.dir\" (letter case)\n"
      "                   case matches \"MAIN.dir\" \"main.dir\": the first in byte order,\n"
      "                   \"MAIN.dir\", is read\n"
      "    opens          \"data/MAIN.dir\", 1 entry listed\n"},
     {"\"entry\":\"MAIN.dir\",\"rule\":\"letter case\",\"caseMatches\":[\"MAIN.dir\","
      "\"main.dir\"]}"},
     true},
    {"driveMissing",
     kDriveBoard,
     [](const BoardFolder& folder) { fs::rename(folder.path("C:"), folder.path("drive")); },
     std::nullopt,
     false,
     {"  uploads.dat      \"C:\\BBS\\uploads.dat\"\n"
      "    does not open  \"C:\" is missing in the current directory\n"
      "    hint           set VELDIR_DRIVE_C to the folder that stands for drive C:, or\n"
      "                   make a link \"C:\" to it beside status.dat\n"},
     {"\"verdict\":\"missing\",\"missing\":\"C:\",\"missingIn\":\"\",\"error\":2,\"hint\":\"set "
      "VELDIR_DRIVE_C to the folder that stands for drive C:, or make a link \\\"C:\\\" to it "
      "beside status.dat\"}"},
     false},
    {"driveVariable",
     kDriveBoard,
     [](const BoardFolder& folder) { fs::rename(folder.path("C:"), folder.path("drive")); },
     "drive",
     false,
     {"    \"C:\"           -> \"{board}/drive\" (VELDIR_DRIVE_C)\n",
      "{board}/drive/BBS/MAIN.dir\", 1 entry listed\n"},
     {"{\"formed\":\"C:\",\"entry\":\"{board}/drive\",\"rule\":\"drive variable\","
      "\"caseMatches\":[]}"},
     true},
    {"driveVariableNamingNothing",
     kDriveBoard,
     {},
     "nothing",
     false,
     {"    does not open  \"{board}/nothing\" is missing\n", "VELDIR_DRIVE_C names \"{board}/"},
     {"\"verdict\":\"missing\",\"missing\":\"C:\",\"error\":2,\"hint\":\"VELDIR_DRIVE_C names "},
     false},
    // The variable names the board's folder BBS, not the folder that stands for drive C:.
    {"driveVariableNamingTheBoardsFolder",
     kDriveBoard,
     {},
     "C:/BBS",
     false,
     {"    does not open  \"BBS\" is missing in \"{board}/C:/BBS\"\n",
      "    hint           VELDIR_DRIVE_C names \"{board}/C:/BBS\", which is \"BBS\" itself: a "
      "folder of the board, not the root of drive C:; set VELDIR_DRIVE_C to \"{board}/C:\"\n"},
     {"\"hint\":\"VELDIR_DRIVE_C names \\\"{board}/C:/BBS\\\", which is \\\"BBS\\\" itself: a "
      "folder of the board, not the root of drive C:; set VELDIR_DRIVE_C to \\\"{board}/C:\\\"\"}"},
     false},
    {"missingDirectoryFile",
     kBoard + "remove \"data/MORE.dir\"\n",
     {},
     std::nullopt,
     false,
     {"  base 1           \"data/MORE.dir\"\n"
      "    does not open  \"MORE.dir\" is missing in \"data\"\n"
      "    so             the base is passed over\n"},
     {"\"verdict\":\"missing\",\"missing\":\"MORE.dir\",\"missingIn\":\"data\",\"error\":2,"
      "\"passedOver\":true}"},
     true},
    {"directoryFileThatIsAFolder",
     kBoard + "remove \"data/MORE.dir\"\n",
     [](const BoardFolder& folder) { folder.makeDirectory("data/MORE.dir"); },
     std::nullopt,
     false,
     {"    does not open  \"data/MORE.dir\" is not a regular file but a folder\n"},
     {"\"verdict\":\"not a regular file\",\"error\":2,\"passedOver\":true}"},
     true},
    {"readOnlyDirectoryFile",
     kBoard,
     onlyMode("data/MORE.dir", 0444),
     std::nullopt,
     true,
     {"    does not open  \"data/MORE.dir\" may not be written\n"
      "    so             veldir treats it as missing: the base is passed over\n"
      "    hint           set VELDIR_READ_ONLY=1 for veldir to need read permission\n"
      "                   only (a board on a read-only mount, or a user who may only\n"
      "                   read it)\n"},
     {"\"verdict\":\"may not be written\",\"error\":13,\"passedOver\":true,\"hint\":\"set "
      "VELDIR_READ_ONLY=1 for veldir to need read permission only (a board on a read-only mount, "
      "or a user who may only read it)\"}"},
     true},
    // The same board with VELDIR_READ_ONLY=1 for both programs: the file opens, and is listed.
    {"readOnlyDirectoryFileWithVeldirReadOnly",
     kBoard,
     [](const BoardFolder& folder) {
       onlyMode("data/MORE.dir", 0444)(folder);
       setenv("VELDIR_READ_ONLY", "1", 1);
     },
     std::nullopt,
     true,
     {"  base 1           \"data/MORE.dir\"\n"
      "    opens          \"data/MORE.dir\", 1 entry listed\n",
      "veldir would list 3 entries and exit with code 0\n"},
     {"\"formed\":\"data/MORE.dir\",", "\"verdict\":\"opens\",\"entries\":1,\"passedOver\":false}"},
     true},
    {"unreadableUploads",
     kBoard,
     onlyMode("data/uploads.dat", 0222),
     std::nullopt,
     true,
     {"    does not open  \"data/uploads.dat\" may not be read\n"},
     {"\"verdict\":\"may not be read\",\"error\":13}"},
     false},
    {"shortDirectoryFile",
     kBoard + "truncate \"data/MORE.dir\" 10\n",
     {},
     std::nullopt,
     false,
     {"    opens          \"data/MORE.dir\", shorter than its first record (146 bytes)\n"
      "    so             veldir ends its run on it\n"},
     {"\"verdict\":\"short\",\"error\":100,\"recordSize\":146,\"passedOver\":false}"},
     false},
};

/// text with every "{board}" replaced by the board's folder.
std::string onBoard(std::string text, const std::string& board) {
  for (std::size_t at = text.find("{board}"); at != std::string::npos;
       at = text.find("{board}", at + board.size())) {
    text.replace(at, 7, board);
  }
  return text;
}

/// text with every run of blanks and line ends made one blank: how a report row that shows the
/// board's folder is compared, since the report folds a row that the folder's path makes wider
/// than 80 columns, and that path's length is the test machine's (its $TMPDIR).
std::string collapsedBlanks(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || out.empty() || out.back() != ' ') out += blank ? ' ' : c;
  }
  return out;
}

/// True when report holds row, whose "{board}" stands for the board's folder.
bool reportHolds(const std::string& report, const std::string& row, const std::string& board) {
  if (row.find("{board}") == std::string::npos) return report.find(row) != std::string::npos;
  return collapsedBlanks(report).find(collapsedBlanks(onBoard(row, board))) != std::string::npos;
}

/// A JSON string of ASCII text.
std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

/// The line of the report that starts with "veldir would ".
std::string verdictLine(const std::string& report) {
  const std::size_t at = report.find("\nveldir would ");
  if (at == std::string::npos) return "";
  return report.substr(at + 1, report.find('\n', at + 1) - at - 1);
}

class BoardCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BoardCheck, AgreesWithWhatVeldirDoes) {
  const CheckCase& c = GetParam();
  BoardFolder folder(c.board);
  if (c.setUp) c.setUp(folder);
  if (c.driveC) setenv("VELDIR_DRIVE_C", folder.path(*c.driveC).c_str(), 1);
  ProcessSetup process;
  if (c.needsPermissions && geteuid() == 0) process.user = testing::kNobody;
  const auto before = folder.files("FILES.TXT");

  const ProcessResult text = runProcessWith(process, explainBinary(), {}, folder.path());
  const ProcessResult json = runProcessWith(process, explainBinary(), {"--json"}, folder.path());
  const ProcessResult veldir =
      runProcessWith(process, testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  unsetenv("VELDIR_DRIVE_C");
  unsetenv("VELDIR_READ_ONLY");

  ASSERT_EQ(veldir.signal, 0);
  EXPECT_EQ(veldir.exitCode == 0, c.veldirLists) << veldir.output;
  // The line veldir ends with is its last; a report made during the scan follows the
  // "Scanning directory lists ..... " the line starts with.
  std::string jsonVerdict;
  const std::string verdict = verdictLine(text.output);
  if (veldir.exitCode == 0) {
    std::smatch total;
    const std::regex totalRow("\\.\\.\\.\\.\\. ([0-9]+) files total\\.");
    ASSERT_TRUE(std::regex_search(veldir.output, total, totalRow)) << veldir.output;
    EXPECT_EQ(verdict, "veldir would list " + total[1].str() +
                           (total[1] == "1" ? " entry" : " entries") + " and exit with code 0")
        << text.output;
    jsonVerdict = "\"veldir\":{\"stops\":false,\"entries\":" + total[1].str() + ",\"exitCode\":0}";
  } else {
    const std::string stops =
        "veldir would stop with exit code " + std::to_string(veldir.exitCode) + ": ";
    ASSERT_TRUE(verdict.starts_with(stops)) << text.output << veldir.output;
    const std::string message = verdict.substr(stops.size());
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(testing::lastLine(veldir.output).ends_with(message)) << veldir.output;
    jsonVerdict = "\"veldir\":{\"stops\":true,\"message\":" + jsonText(message) +
                  ",\"exitCode\":" + std::to_string(veldir.exitCode) + "}";
  }

  EXPECT_EQ(text.exitCode, veldir.exitCode == 0 ? 0 : 1) << text.output;
  EXPECT_EQ(text.errors, "");
  for (const std::string& row : c.text)
    EXPECT_TRUE(reportHolds(text.output, row, folder.path()))
        << onBoard(row, folder.path()) << "\nnot in\n"
        << text.output;

  EXPECT_EQ(json.exitCode, text.exitCode);
  EXPECT_EQ(testing::jsonSyntaxError(json.output), "") << json.output;
  EXPECT_NE(json.output.find(jsonVerdict), std::string::npos) << jsonVerdict << "\n" << json.output;
  for (const std::string& piece : c.json)
    EXPECT_NE(json.output.find(onBoard(piece, folder.path())), std::string::npos)
        << piece << "\nnot in\n"
        << json.output;

  EXPECT_EQ(folder.files("FILES.TXT"), before) << "a data file was written";
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardCheck, ::testing::ValuesIn(kCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace veldir
