// The command line as a sysop types it, through the built binary: an argument led by "/" is a
// file name once it holds another "/" (every full path on this system), an option otherwise;
// "/?" and "--help" alone answer with the usage screen and the notes on this program.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/program_process.h"
#include "support/run_outcome.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::runProcess;
using testing::veldirBinary;

// Staff is hidden below SL 40, Flagged without the AR flag Z; Open has an extended description.
const std::string kBoard = R"(
status path="data/"
base "Open" file="OPEN"
  entry "A.ZIP" "a" blocks=8
  extended "More on a"
base "Staff" file="STAFF" access="S40"
  entry "B.ZIP" "b" blocks=16
base "Flagged" file="FLAG" access="FZ"
  entry "C.ZIP" "c" blocks=8
)";

/// The list file of a run with the arguments after FILES.TXT.
std::string listOf(const BoardFolder& folder, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {"FILES.TXT"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const auto result = runProcess(veldirBinary(), arguments, folder.path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return folder.readFile("FILES.TXT");
}

TEST(SlashArguments, AFullPathIsAPrefileAndTheRestAreOptions) {
  BoardFolder folder(kBoard);
  ScratchDirectory elsewhere;
  elsewhere.makeDirectory("srv");
  elsewhere.makeDirectory("srv/x");
  elsewhere.writeFile("srv/x/h.txt", "Header line\r\n");
  const std::string header = elsewhere.path("srv/x/h.txt");
  ASSERT_EQ(header.front(), '/');
  const std::string plain = listOf(folder, {});
  ASSERT_NE(plain.find("B.ZIP"), std::string::npos);
  ASSERT_EQ(plain.find("C.ZIP"), std::string::npos);
  struct SlashCase {
    std::string argument;
    std::string listFile;  // as the run with the form it stands for writes it
  };
  const SlashCase cases[] = {
      {header, "Header line\r\n" + plain},
      {"/s30", listOf(folder, {"-s30"})},
      {"/a!", listOf(folder, {"-a!"})},
      {"/V", listOf(folder, {"-v"})},
      {"/home", plain},  // the option "h", which changes nothing
      {"/", plain},      // a prefile, a folder, passed over as one
  };
  for (const SlashCase& c : cases) {
    EXPECT_EQ(listOf(folder, {c.argument}), c.listFile) << c.argument;
  }
  // The options do change the list, so the cases above tell them apart from prefiles.
  EXPECT_EQ(listOf(folder, {"-s30"}).find("B.ZIP"), std::string::npos);
  EXPECT_NE(listOf(folder, {"-a!"}).find("C.ZIP"), std::string::npos);
  EXPECT_NE(listOf(folder, {"-v"}).find("a(v)"), std::string::npos);
  EXPECT_EQ(folder.changedFiles("FILES.TXT"), std::vector<std::string>{});
}

TEST(Help, AloneAnswersWithTheUsageScreenAndTheNotesAndCreatesNothing) {
  ScratchDirectory empty;  // no status.dat: nothing is read
  for (const std::string asked : {"--help", "/?"}) {
    const auto result = runProcess(veldirBinary(), {asked}, empty.path());
    EXPECT_EQ(result.exitCode, 0) << asked;
    EXPECT_NE(result.output.find("       VELDIR listfile [prefile] [-options]\n"),
              std::string::npos)
        << asked;
    EXPECT_NE(result.output.find("       Notes on this veldir:\n"
                                 "         The list file comes first, then prefiles and options"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Without options the caller has SL 50, DSL 50, age 20"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("         -u, -n and -r are accepted and change nothing.\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("       Exit codes:\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("         VELDIR_READ_ONLY=1     read permission is enough"),
              std::string::npos)
        << asked;
    EXPECT_NE(result.output.find("Run veldir-explain in the board's\n"), std::string::npos)
        << asked;
    EXPECT_NE(result.output.find("man veldir"), std::string::npos) << asked;
    EXPECT_EQ(result.errors, "") << asked;
    EXPECT_TRUE(std::filesystem::is_empty(empty.path())) << asked;
  }
  // Without an argument the usage screen stands alone, as it always was.
  ScratchDirectory board;
  board.writeFile("status.dat", std::string(5666, '\0'));
  const auto usage = runProcess(veldirBinary(), {}, board.path());
  EXPECT_EQ(usage.exitCode, 1);
  EXPECT_EQ(usage.output.find("Notes on this veldir"), std::string::npos);
  EXPECT_TRUE(usage.output.ends_with("to be placed at the top of the list.\n")) << usage.output;
}

TEST(ExplainWithVeldirsCommandLine, SaysWhatVeldirThenDoes) {
  BoardFolder folder(kBoard);
  folder.writeFile("header.txt", "Header line\r\n");
  struct CommandLineCase {
    std::vector<std::string> arguments;
    std::string row;  // a row of veldir-explain's report
  };
  const CommandLineCase cases[] = {
      {{"FILES.TXT", "header.txt", "-s30"}, "    prefile        copied: it may be read\n"},
      {{"FILES.TXT", "-a!", "nothere.txt"},
       "    prefile        skipped without a word: it is missing\n"},
      {{"data/uploads.dat", "-s30"}, "    guard          refused: it is, or once made would be"},
      {{"FILES.TXT", "FILES.TXT"}, "    guard          refused: it is, or once made would be"},
      {{"/proc/self/status", "-s30"},
       "    guard          refused: it could never be put in place (a file of the"},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    std::filesystem::remove(folder.path("FILES.TXT"));
    folder.writeFile("FILES.TXT", "last night's list\r\n");
    const auto explained = runProcess(testing::explainBinary(), c.arguments, folder.path());
    EXPECT_EQ(folder.readFile("FILES.TXT"), "last night's list\r\n") << "veldir-explain wrote it";
    EXPECT_NE(explained.output.find(c.row), std::string::npos) << explained.output;
    const auto veldir = runProcess(veldirBinary(), c.arguments, folder.path());
    EXPECT_EQ(explained.exitCode, veldir.exitCode == 0 ? 0 : 1) << explained.output;
    std::smatch verdict;
    ASSERT_TRUE(std::regex_search(explained.output, verdict, std::regex("\nveldir would (.*)\n")));
    if (veldir.exitCode == 0) {
      const std::string total = std::regex_replace(
          veldir.output, std::regex("^[\\s\\S]*\\.\\.\\.\\.\\. ([0-9]+) files total\\.[\\s\\S]*$"),
          "$1");
      EXPECT_EQ(verdict[1].str(),
                "list " + total + (total == "1" ? " entry" : " entries") + " and exit with code 0");
    } else {
      EXPECT_EQ(verdict[1].str(), "stop with exit code " + std::to_string(veldir.exitCode) + ": " +
                                      testing::lastLine(veldir.output));
    }
  }
  EXPECT_EQ(folder.changedFiles("FILES.TXT"), (std::vector<std::string>{"header.txt"}));
}

TEST(ExplainWithVeldirsCommandLine, OpensNoPrefileSoAPipeIsLeftForVeldir) {
  BoardFolder folder(kBoard);
  // Opened for reading, a FIFO with no writer would hold veldir-explain until the timeout.
  ASSERT_EQ(mkfifo(folder.path("header.fifo").c_str(), 0600), 0);
  const auto explained = runProcess(testing::explainBinary(),
                                    {"FILES.TXT", "header.fifo", "--json"}, folder.path(), 10);
  EXPECT_EQ(explained.signal, 0) << "veldir-explain waited on the FIFO";
  EXPECT_EQ(explained.exitCode, 0);
  EXPECT_NE(explained.output.find("{\"argument\":\"header.fifo\",\"reads\":\"prefile\","
                                  "\"verdict\":\"copied\"}"),
            std::string::npos)
      << explained.output;
  EXPECT_FALSE(std::filesystem::exists(folder.path("FILES.TXT")));
}

}  // namespace
}  // namespace veldir
