#include "driver/program.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "driver/version.h"
#include "support/in_process_run.h"
#include "support/memory_board.h"

namespace veldir {
namespace {

using testing::InProcessRun;
using testing::MemoryBoard;
using testing::MemoryFileSystem;
using testing::rowText;

const std::string kUsageTranscript =
    "\n"
    "VELDIR - Aug 27 1989 - File listing utility for Corvanel v1.8a\n"
    "Written by Nils Ardo - The Wyvern BBS - (555) 010-1989 - 1200/2400\n"
    "\n"
    "       Parameters:\n"
    "\n"
    "       VELDIR listfile [prefile] [-options]\n"
    "\n"
    "       Options are:\n"
    "         -a[A..Z,!]    = AR flags to include\n"
    "         -d[###]       = DSL level of user to consider\n"
    "         -o[###]       = Age of user to consider\n"
    "         -s[###]       = SL level of user to consider\n"
    "         -u[usernum]   = Includes all bases user \"usernum\" has access to\n"
    "         -n            = Include \"not-validated\", \"resume-later\" files\n"
    "         -r            = Exclude \"request\" files\n"
    "         -v            = Supress verbose descriptions\n"
    "\n"
    "       listfile  = Name of file to output file list to.\n"
    "       prefile   = Text file to be placed at the top of the list.\n";

/// What --help shows after the usage screen: the list's forms, with an example each.
const std::string kListFormHelp =
    "\n"
    "       List forms (at most one, after the list file):\n"
    "         --utf8        = the list in UTF-8     VELDIR FILES.TXT --utf8\n"
    "         --html        = a web page            VELDIR FILES.HTM --html\n"
    "         --json        = a JSON document       VELDIR FILES.JSN --json\n";

TEST(Program, WithoutStatusFileSaysSoBeforeLookingAtTheArguments) {
  MemoryFileSystem folder;
  for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"L.TXT"}}) {
    InProcessRun run;
    EXPECT_EQ(run.run(arguments, folder), 1);
    EXPECT_EQ(run.transcript(), "\nSTATUS.DAT: File not found.\n");
    EXPECT_FALSE(folder.exists("L.TXT"));
  }
}

TEST(Program, StatusFileThatIsAFolderIsNotFound) {
  MemoryFileSystem folder;
  folder.writeFile("status.dat/inside", "");
  InProcessRun run;
  EXPECT_EQ(run.run({}, folder), 1);
  EXPECT_EQ(run.transcript(), "\nSTATUS.DAT: File not found.\n");
}

TEST(Program, StatusFileShorterThanOneRecordIsARuntimeFailure) {
  for (std::size_t size : {std::size_t{0}, std::size_t{5665}}) {
    MemoryFileSystem folder;
    folder.writeFile("status.dat", std::string(size, '\0'));
    InProcessRun run;
    EXPECT_EQ(run.run({"L.TXT"}, folder), 100) << size;
    EXPECT_EQ(run.transcript(), "Runtime error 100 at 0003:0010.\n") << size;
    EXPECT_FALSE(folder.exists("L.TXT"));
  }
}

TEST(Program, NoArgumentShowsTheUsageScreen) {
  MemoryFileSystem folder;
  folder.writeFile("STATUS.DAT", std::string(5666 * 2, '\0'));  // found whatever its letter case
  InProcessRun run;
  EXPECT_EQ(run.run({}, folder), 1);
  EXPECT_EQ(run.transcript(), kUsageTranscript);
  const Screen& screen = run.screen();
  // "VELDIR " yellow on black, "- " grey, the date light cyan; the second line's board name.
  EXPECT_EQ(screen.cell(1, 2).attribute, 14);
  EXPECT_EQ(screen.cell(8, 2).attribute, 7);
  EXPECT_EQ(screen.cell(10, 2).attribute, 11);
  EXPECT_EQ(rowText(screen, 3).substr(23, 4), "The ");
  EXPECT_EQ(screen.cell(24, 3).attribute, 4);
  EXPECT_EQ(screen.cell(28, 3).attribute, 15);
  EXPECT_EQ(screen.cell(35, 3).attribute, 9);
  EXPECT_EQ(screen.cell(1, 5).attribute, 11);  // the lines after keep light cyan
  EXPECT_EQ(screen.cell(1, 20).attribute, 11);
}

TEST(Program, HelpOrVersionAloneReadsNothingAndCreatesNothing) {
  // An empty folder: no status.dat to read, nothing to create.
  MemoryFileSystem folder;
  InProcessRun help;
  EXPECT_EQ(help.run({"--help"}, folder), 0);
  EXPECT_EQ(help.transcript(), kUsageTranscript + kListFormHelp);
  InProcessRun version;
  EXPECT_EQ(version.run({"--version"}, folder), 0);
  EXPECT_EQ(version.transcript(), "veldir " + std::string(kProgramVersion) + "\n");
  EXPECT_TRUE(
      std::regex_match(version.transcript(), std::regex("veldir [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.transcript();
  EXPECT_EQ(folder.listDirectory(""), std::vector<std::string>{});
  EXPECT_EQ(folder.opens(), 0);
}

TEST(Program, EveryOtherFirstArgumentIsTheListFile) {
  struct ListFileCase {
    std::vector<std::string> arguments;
    std::string listFile;
  };
  const ListFileCase cases[] = {
      {{"--help", "-v"}, "--help"}, {{"--version", "--help"}, "--version"},
      {{"./--help"}, "--help"},     {{"--HELP"}, "--HELP"},
      {{"-help"}, "-help"},         {{"-v"}, "-v"},
  };
  for (const ListFileCase& c : cases) {
    MemoryBoard board("status path=\"\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n");
    InProcessRun run;
    EXPECT_EQ(run.run(c.arguments, board), 0) << c.arguments[0];
    EXPECT_EQ(board.changedFiles(), std::vector<std::string>{c.listFile}) << c.arguments[0];
    EXPECT_NE(board.files().at(c.listFile).find("A.ZIP"), std::string::npos) << c.arguments[0];
  }
}

}  // namespace
}  // namespace veldir
