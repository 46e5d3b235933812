#include "driver/program.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "driver/help_notes_expected.h"
#include "driver/version.h"
#include "support/in_process_run.h"
#include "support/memory_board.h"
#include "support/memory_list_file_probe.h"

namespace veldir {
namespace {

using testing::InProcessRun;
using testing::kExpectedHelpNotes;
using testing::MemoryBoard;
using testing::MemoryFileSystem;
using testing::rowText;

// Compared as a whole, so blanks, line order and spelling all count. The --help test expects the
// same text with its own additions after it, so a change here touches both tests.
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
const std::string kListFormAndHistoryHelp =
    "\n"
    "       List forms (at most one, after the list file):\n"
    "         --utf8        = the list in UTF-8     VELDIR FILES.TXT --utf8\n"
    "         --html        = a web page            VELDIR FILES.HTM --html\n"
    "         --json        = a JSON document       VELDIR FILES.JSN --json\n"
    "         --title=TEXT  = the title of the page and of the document (UTF-8)\n"
    "\n"
    "       New files (a history kept by veldir, after the list file):\n"
    "         --history=FILE  = keeps in FILE when each file was first listed\n"
    "         --new=DAYS      = only the files first listed at most DAYS days ago\n"
    "                           VELDIR NEW.TXT --history=HISTORY.TXT --new=7\n";

TEST(Program, WithoutStatusFileSaysSoBeforeLookingAtTheArguments) {
  MemoryFileSystem folder;
  // With a status file present, the empty argument list would bring up the usage screen. Here it
  // gets the same report as a run that names a list file, which shows that the status file is
  // looked for first.
  for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"L.TXT"}}) {
    InProcessRun run;
    EXPECT_EQ(run.run(arguments, folder), 1);
    EXPECT_EQ(run.transcript(), "\nSTATUS.DAT: File not found.\n");
    EXPECT_FALSE(folder.exists("L.TXT"));
  }
}

TEST(Program, StatusFileThatIsAFolderIsNotFound) {
  MemoryFileSystem folder;
  // Writing a file beneath the name makes status.dat itself a folder.
  folder.writeFile("status.dat/inside", "");
  InProcessRun run;
  EXPECT_EQ(run.run({}, folder), 1);
  EXPECT_EQ(run.transcript(), "\nSTATUS.DAT: File not found.\n");
}

TEST(Program, StatusFileShorterThanOneRecordIsARuntimeFailure) {
  // The two sizes are the edges of the range: an empty file, and 5665 bytes, one short of the
  // 5666-byte record.
  for (std::size_t size : {std::size_t{0}, std::size_t{5665}}) {
    MemoryFileSystem folder;
    folder.writeFile("status.dat", std::string(size, '\0'));
    InProcessRun run;
    EXPECT_EQ(run.run({"L.TXT"}, folder), 100) << size;
    EXPECT_EQ(run.transcript(), "Runtime error 100 at 0003:0010.\n") << size;
    EXPECT_FALSE(folder.exists("L.TXT"));
  }
}

// Asking for nothing is an error with exit code 1, although the same screen shown for --help ends
// with 0.
TEST(Program, NoArgumentShowsTheUsageScreen) {
  MemoryFileSystem folder;
  folder.writeFile("STATUS.DAT", std::string(5666 * 2, '\0'));  // found whatever its letter case
  InProcessRun run;
  EXPECT_EQ(run.run({}, folder), 1);
  EXPECT_EQ(run.transcript(), kUsageTranscript);
  const Screen& screen = run.screen();
  // "VELDIR " yellow on black, "- " grey, the date light cyan; the second line's board name.
  EXPECT_EQ(screen.cell(1, 2).attribute, 14);
  // "VELDIR " fills columns 1 to 7 of row 2, so the dash stands in column 8 and the date begins in
  // column 10.
  EXPECT_EQ(screen.cell(8, 2).attribute, 7);
  EXPECT_EQ(screen.cell(10, 2).attribute, 11);
  // Row text counts from 0 and cells count from 1, so offset 23 is column 24. "The " is 4
  // characters and "Wyvern " 7, which puts the next two colour changes at columns 28 and 35.
  EXPECT_EQ(rowText(screen, 3).substr(23, 4), "The ");
  EXPECT_EQ(screen.cell(24, 3).attribute, 4);
  EXPECT_EQ(screen.cell(28, 3).attribute, 15);
  EXPECT_EQ(screen.cell(35, 3).attribute, 9);
  EXPECT_EQ(screen.cell(1, 5).attribute, 11);  // the lines after keep light cyan
  // Row 20 is the last line of the screen. Column 1 holds only indentation there, so this checks
  // that blanks are written in the current colour too.
  EXPECT_EQ(screen.cell(1, 20).attribute, 11);
}

// The help fits the 80-column screen: no line reaches the last column, where the line end after
// it would add an empty row, and none is an empty row made so.
TEST(Program, HelpFitsTheScreenWidth) {
  MemoryFileSystem folder;
  InProcessRun help;
  ASSERT_EQ(help.run({"--help"}, folder), 0);
  std::size_t start = 0;
  for (std::size_t end; (end = help.transcript().find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = help.transcript().substr(start, end - start);
    EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_EQ(help.transcript().find("\n\n\n"), std::string::npos);
}

TEST(Program, HelpOrVersionAloneReadsNothingAndCreatesNothing) {
  // An empty folder: no status.dat to read, nothing to create. "/?" is the DOS way to ask.
  MemoryFileSystem folder;
  for (const std::string asked : {"--help", "/?"}) {
    InProcessRun help;
    EXPECT_EQ(help.run({asked}, folder), 0) << asked;
    EXPECT_EQ(help.transcript(), kUsageTranscript + kExpectedHelpNotes + kListFormAndHistoryHelp)
        << asked;
    EXPECT_EQ(help.errors(), "") << asked;
  }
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
  // Help and version are answered only when they are the sole argument and spelled exactly. A
  // second argument, capitals, a single dash or a leading "./" each turn the word into the name of
  // a list file.
  const ListFileCase cases[] = {
      {{"--help", "-v"}, "--help"}, {{"--version", "--help"}, "--version"},
      {{"./--help"}, "--help"},     {{"--HELP"}, "--HELP"},
      {{"-help"}, "-help"},         {{"-v"}, "-v"},
      {{"/?", "-v"}, "?"},  // the name "/?" in the board in memory, whose root is its folder
  };
  for (const ListFileCase& c : cases) {
    MemoryBoard board("status path=\"\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n");
    InProcessRun run;
    EXPECT_EQ(run.run(c.arguments, board), 0) << c.arguments[0];
    // The list must be the one file changed. The search for A.ZIP below then shows that a real
    // listing was written under that odd name.
    EXPECT_EQ(board.changedFiles(), std::vector<std::string>{c.listFile}) << c.arguments[0];
    EXPECT_NE(board.files().at(c.listFile).find("A.ZIP"), std::string::npos) << c.arguments[0];
  }
}

TEST(Program, RefusesAtStartUpAListThatCouldNeverBePutInPlace) {
  // The guard asks its probe, not the file system: where the probe says the list could never
  // take the place of what is there, the run ends before the list file is created.
  const std::string description =
      "status path=\"\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n";
  MemoryBoard refused(description);
  testing::MemoryListFileProbe probe(refused);
  probe.neverInPlace("FILES.TXT");
  InProcessRun run;
  EXPECT_EQ(run.run({"FILES.TXT"}, refused, probe), 1);
  EXPECT_TRUE(run.transcript().ends_with("** Unable to open output file \"FILES.TXT\"\n"))
      << run.transcript();
  EXPECT_EQ(refused.changedFiles(), std::vector<std::string>{});
  // Another name on the same board is listed.
  InProcessRun other;
  EXPECT_EQ(other.run({"OTHER.TXT"}, refused, probe), 0) << other.transcript();
  EXPECT_EQ(refused.changedFiles(), std::vector<std::string>{"OTHER.TXT"});
}

TEST(Program, NamesTheVisibleBasesPassedOverOnStandardErrorOnly) {
  // Base 1 is missing in both passes, base 2 is hidden and missing (never opened), base 3 is a
  // folder; the name of base 3 holds a colour code and bytes that are glyphs on the screen.
  MemoryBoard board(R"(
status path="data/"
base "Main" file="MAIN"
  entry "A.ZIP" "a"
base "\x034Games" file="GAMES" nodir
base "Sysop" file="SYSOP" access="S99" nodir
base "CD\x1b[2J\x07" file="CD" nodir
)");
  // The description leaves this base without a directory file, so a folder can take the name.
  board.makeFolder("data/CD.dir");
  InProcessRun run;
  EXPECT_EQ(run.run({"FILES.TXT"}, board), 0);
  // Numbers count from 0 and hidden bases keep theirs, hence #1 and #3 with Sysop as #2 between
  // them. The colour code is dropped from the name of base 1, while the escape and bell bytes of
  // base 3 come out as an arrow and a bullet, so neither reaches a terminal as a control byte.
  EXPECT_EQ(run.errors(),
            "veldir: base #1 \"Games\" passed over: \"data/GAMES.dir\" is missing\n"
            "veldir: base #3 \"CD\u2190[2J\u2022\" passed over: \"data/CD.dir\" is not a "
            "regular file\n"
            "veldir: 2 bases passed over; veldir-explain with the same arguments tells why\n");
  EXPECT_EQ(run.transcript().find("passed over"), std::string::npos);
  EXPECT_NE(run.transcript().find("Scanning directory lists ..... 1 files total."),
            std::string::npos);
  // The screen row keeps the name's raw bytes, unlike the line on standard error, where they are
  // turned into glyphs.
  EXPECT_EQ(rowText(run.screen(), 9), "Directory \xC4\xC4\xC4\xC4\xC4> CD\x1b[2J\x07 #3");
}

// The reference user starts with SL 50, so a base with access S99 stays hidden unless an option
// raises the level.
TEST(Program, SaysNothingMoreWhenNoBaseIsPassedOver) {
  // A hidden base whose directory file is missing is never opened, so never passed over.
  MemoryBoard board(R"(
status path="data/"
base "Main" file="MAIN"
  entry "A.ZIP" "a"
base "Sysop" file="SYSOP" access="S99" nodir
)");
  InProcessRun run;
  EXPECT_EQ(run.run({"FILES.TXT"}, board), 0);
  EXPECT_EQ(run.errors(), "");
}

TEST(Program, NamesNoBasePassedOverWhenTheRunMakesNoList) {
  // The counting pass passes base 0 over, then either ends on base 1's directory file, too short
  // for its header, or is interrupted there: the run ends with its report, and makes no list.
  const std::string board = R"(
status path="data/"
base "Gone" file="GONE" nodir
base "Short" file="SHORT"
truncate "data/SHORT.dir" 10
)";
  MemoryBoard damaged(board);
  InProcessRun run;
  EXPECT_EQ(run.run({"FILES.TXT"}, damaged), 100);
  EXPECT_NE(run.transcript().find("Runtime error 100 at 0002:0020."), std::string::npos);
  // Base "Gone" was already recorded as passed over, so an empty error text shows that the record
  // is dropped when the run ends early.
  EXPECT_EQ(run.errors(), "");

  // Ctrl-C as the counting pass opens base 1's directory file, whole this time.
  class InterruptedAtShort : public MemoryBoard {
   public:
    // One more base follows "Short", so the scan still has work ahead of it when the interrupt is
    // requested.
    InterruptedAtShort(const std::string& description, ManualInterrupt& interrupt)
        : MemoryBoard(description + "base \"Last\" file=\"LAST\"\n"), interrupt_(interrupt) {
      // Replaces the 10-byte file that the shared description leaves; otherwise this run would end
      // with the same runtime error as the first one.
      writeFile("data/SHORT.dir", std::string(146, '\0'));
    }
    std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
      // The request is made before the open, which then goes ahead as usual, so the run has to
      // notice the interrupt by itself.
      if (path.ends_with("SHORT.dir")) interrupt_.request();
      return MemoryBoard::openRecordFile(path, error);
    }

   private:
    ManualInterrupt& interrupt_;
  };
  // Declared before the board, which keeps a reference to this run's interrupt.
  InProcessRun interrupted;
  InterruptedAtShort stopped(board, interrupted.interrupt());
  // An interrupted run ends with 255, which tells it apart from the damaged file's 100.
  EXPECT_EQ(interrupted.run({"FILES.TXT"}, stopped), 255);
  EXPECT_EQ(interrupted.errors(), "");
}

}  // namespace
}  // namespace veldir
