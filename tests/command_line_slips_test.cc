// A sysop's slips on the command line and at status.dat, named on standard error while the run
// goes exactly as it always did: the screen, the list file and the exit code are those of the
// command line the slip stands for. Through the built binary, in a scratch board folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/process_setup.h"
#include "support/program_process.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::ProcessResult;
using testing::ProcessSetup;

// Staff is hidden below SL 40, so a slip that sets SL 0 shows in the list.
const std::string kBoard = R"(
status path="data/"
base "Open" file="OPEN"
  entry "A.ZIP" "a" blocks=8
  extended "More on a"
base "Staff" file="STAFF" access="S40"
  entry "B.ZIP" "b" blocks=16
)";

/// Opens the board to every user (the run goes as nobody when the tests run as root, so that
/// file permissions apply), then gives status.dat the mode.
void statusMode(const BoardFolder& folder, mode_t mode) {
  namespace fs = std::filesystem;
  fs::permissions(folder.path(), fs::perms::all);
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
  }
  ASSERT_EQ(chmod(folder.path("status.dat").c_str(), mode), 0);
}

struct RunResult {
  ProcessResult result;
  /// The files the run made or changed (name -> bytes).
  std::map<std::string, std::string> made;
};

RunResult runIn(const std::vector<std::string>& arguments, const ProcessSetup& setup,
          const std::function<void(const BoardFolder&)>& setUp) {
  BoardFolder folder(kBoard);
  if (setUp) setUp(folder);
  const std::map<std::string, std::string> before = folder.files();
  RunResult run{runProcessWith(setup, testing::veldirBinary(), arguments, folder.path()), {}};
  for (const auto& [name, bytes] : folder.files()) {
    const auto was = before.find(name);
    if (was == before.end() || was->second != bytes) run.made[name] = bytes;
  }
  return run;
}

/// The screen of a run, its list file's name as the banner shows it put as that of another.
std::string withListName(std::string screen, const std::string& from, const std::string& to) {
  const std::string shown = "\"" + from + "\"";
  const std::size_t at = screen.find(shown);
  if (at != std::string::npos) screen.replace(at, shown.size(), "\"" + to + "\"");
  return screen;
}

struct SlipCase {
  std::vector<std::string> arguments;
  /// The command line whose run this one must be, but for the list file's name and the notes.
  std::vector<std::string> sameAs;
  /// Standard error, line by line.
  std::vector<std::string> errors;
  /// The screen's last line where it is not that of sameAs's run (a run that ends early).
  std::string screen = {};
  int exitCode = 0;
  std::vector<std::string> environment = {};
  mode_t statusDat = 0666;
};

const std::string kReads =
    "veldir: the first argument always names the list file: this command line reads as list "
    "file ";

const SlipCase kCases[] = {
    // A list file named as a form or an option: still the list file.
    {{"--html", "files.html"},
     {"L.TXT"},
     {kReads + "\"--html\", prefile \"files.html\""}},
    {{"-v"}, {"L.TXT"}, {kReads + "\"-v\""}},
    {{"-s30", "-v", "--utf8"},
     {"L.TXT", "-v", "--utf8"},
     {kReads + "\"-s30\", option \"-v\", list form \"--utf8\""}},
    // Later arguments that change nothing though they look like a form or an option.
    {{"files.html", "-html"}, {"files.html"}, {"veldir: \"-html\" changes nothing; did you mean --html?"}},
    {{"files.html", "--HTML"}, {"files.html"}, {"veldir: \"--HTML\" changes nothing; did you mean --html?"}},
    {{"files.html", "--htm"}, {"files.html"}, {"veldir: \"--htm\" changes nothing; did you mean --html?"}},
    {{"L.TXT", "--jsno"}, {"L.TXT"}, {"veldir: \"--jsno\" changes nothing; did you mean --json?"}},
    {{"L.TXT", "-utf8"}, {"L.TXT"}, {"veldir: \"-utf8\" changes nothing; did you mean --utf8?"}},
    {{"L.TXT", "-x", "/home"},
     {"L.TXT"},
     {"veldir: \"-x\" changes nothing: no option of veldir's is spelt so",
      "veldir: \"/home\" changes nothing: no option of veldir's is spelt so"}},
    {{"L.TXT", "--help"},
     {"L.TXT"},
     {"veldir: \"--help\" changes nothing after the list file: it is read only alone (veldir "
      "--help)"}},
    // A number option without a number: 0, as always, and said.
    {{"L.TXT", "-sl30"}, {"L.TXT", "-s0"}, {"veldir: \"-sl30\" sets SL to 0: \"l30\" is not a number"}},
    {{"L.TXT", "-d", "-Ox"},
     {"L.TXT", "-d0", "-o0"},
     {"veldir: \"-d\" sets DSL to 0: no number follows the letter",
      "veldir: \"-Ox\" sets the age to 0: \"x\" is not a number"}},
    // What veldir takes gets no line, -u, -n and -r (changing nothing, as the usage says) too.
    {{"L.TXT", "-s30", "/S0", "-aB", "-a", "-v", "-u5", "-n", "-r", "--json", "-o$14", "-s 9"},
     {"L.TXT", "-s30", "-s0", "-aB", "-v", "--json", "-o20", "-s9"},
     {}},
    // status.dat there but not to be written: the message as always, and the cause.
    {{"L.TXT", "-v"},
     {},
     {"veldir: status.dat is there but may not be written (VELDIR_READ_ONLY=1 lets veldir read "
      "it)"},
     "STATUS.DAT: File not found.",
     1,
     {},
     0444},
    {{"L.TXT"}, {"L.TXT"}, {}, {}, 0, {"VELDIR_READ_ONLY=1"}, 0444},
    // Not to be read either: VELDIR_READ_ONLY would not help, so nothing is said of it.
    {{"L.TXT"}, {}, {}, "STATUS.DAT: File not found.", 1, {}, 0000},
    // The command line's notes come on any run, one that ends early too.
    {{"-v", "-sl30"},
     {},
     {kReads + "\"-v\", option \"-sl30\"",
      "veldir: \"-sl30\" sets SL to 0: \"l30\" is not a number",
      "veldir: status.dat is there but may not be written (VELDIR_READ_ONLY=1 lets veldir read "
      "it)"},
     "STATUS.DAT: File not found.",
     1,
     {},
     0444},
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

/// A list with its "generated" moment blanked: a JSON list names the second it was made, which
/// two runs made one after the other need not share.
std::string withoutMoment(std::string list) {
  const std::string key = "\"generated\":\"";
  const auto start = list.find(key);
  if (start == std::string::npos) return list;
  const auto end = list.find('"', start + key.size());
  if (end == std::string::npos) return list;
  return list.erase(start + key.size(), end - start - key.size());
}

TEST(CommandLineSlips, AreNamedOnStandardErrorAndChangeNothingElse) {
  const bool asRoot = geteuid() == 0;
  for (const SlipCase& c : kCases) {
    std::string shown;
    for (const std::string& argument : c.arguments)
      shown += argument + " ";
    std::ostringstream mode;
    mode << std::oct << c.statusDat;
    SCOPED_TRACE(shown + "(status.dat mode " + mode.str() + ")");
    ProcessSetup setup{.environment = c.environment};
    std::function<void(const BoardFolder&)> setUp;
    if (c.statusDat != 0666) {
      if (asRoot) setup.user = testing::kNobody;
      setUp = [&c](const BoardFolder& folder) { statusMode(folder, c.statusDat); };
    }
    const RunResult run = runIn(c.arguments, setup, setUp);
    EXPECT_EQ(run.result.signal, 0);
    EXPECT_EQ(linesOf(run.result.errors), c.errors);
    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.output;
    if (c.sameAs.empty()) {
      EXPECT_EQ(run.result.output, "\n" + c.screen + "\n");
      EXPECT_TRUE(run.made.empty()) << run.made.begin()->first;
      continue;
    }
    const RunResult same = runIn(c.sameAs, setup, setUp);
    ASSERT_EQ(same.result.exitCode, 0) << same.result.output << same.result.errors;
    EXPECT_EQ(same.result.errors, "");
    EXPECT_EQ(run.result.output, withListName(same.result.output, c.sameAs[0], c.arguments[0]));
    // The one file made is the list file under the first argument, as sameAs's run made it.
    ASSERT_EQ(run.made.size(), 1u);
    EXPECT_EQ(run.made.begin()->first, c.arguments[0]);
    ASSERT_EQ(same.made.size(), 1u);
    EXPECT_EQ(withoutMoment(run.made.begin()->second), withoutMoment(same.made.begin()->second));
  }
}

}  // namespace
}  // namespace veldir
