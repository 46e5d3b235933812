/*
 * Holds the full text of the --help notes as Windows shows it, and checks that the whole answer to
 * --help names nothing that belongs to Linux. The text is written out by hand rather than built
 * from the program's constants, so a changed default, such as SL 50 or 2400 baud, shows up as a
 * difference. Including the header matters: its extern declaration gives the const string external
 * linkage, without which other test files could not link to it.
 */
#include "driver/help_notes_expected.h"

#include <gtest/gtest.h>

#include <string>

#include "support/in_process_run.h"
#include "support/memory_file_system.h"

namespace veldir::testing {

// The notes on Windows: a full path of the current drive as the prefile example, and the
// manual's text beside the programs.
const std::string kExpectedHelpNotes =
    "\n"
    "       Notes on this veldir:\n"
    "         The list file comes first, then prefiles and options in any order.\n"
    "         Several prefiles may be given: VELDIR FILES.TXT HEADER.TXT RULES.TXT\n"
    "         copies HEADER.TXT, then RULES.TXT, to the top of the list.\n"
    "         Without options the caller has SL 50, DSL 50, age 20, sex M, no AR\n"
    "         flags and a 2400 baud connection.\n"
    "         -u, -n and -r are accepted and change nothing.\n"
    "         After the list file, an argument led by \"/\" holding another \"/\" is a\n"
    "         prefile (/BBS/HEADER.TXT); /s30, /V and /a! are options.\n"
    "         A visible base passed over (its directory file missing, not a regular\n"
    "         file, or not to be read or written) is named on standard error.\n"
    "\n"
    "       Exit codes:\n"
    "         0    the list file is written, or --help or --version answered\n"
    "         1    the usage screen, \"STATUS.DAT: File not found.\", a \"** \" message\n"
    "         2    two list forms, or --new refused: nothing read, nothing written\n"
    "         255  interrupted with Ctrl-C\n"
    "         NNN  \"Runtime error NNN\": 100 a short read, 101 a full disk, 12 out of\n"
    "              memory, else the system's error number (the manual: EXIT STATUS)\n"
    "\n"
    "       Environment:\n"
    "         VELDIR_DRIVE_C=folder  the folder that stands for drive C: in names\n"
    "                                of the board's data (A to Z alike)\n"
    "         VELDIR_READ_ONLY=1     read permission is enough for the board's files\n"
    "                                (a board on a read-only mount, a backup)\n"
    "         NO_COLOR=1             the screen drawn without colour\n"
    "         TERM=dumb              the screen written as through a pipe\n"
    "\n"
    "       Why is a base or a file missing? Run veldir-explain in the board's\n"
    "       folder with the same arguments. The manual: veldir-manual.txt.\n";

}  // namespace veldir::testing

namespace veldir {
namespace {

// A Windows sysop is shown no path, page or command that only Linux has.
TEST(HelpNotes, NameNothingOnlyLinuxHas) {
  // The test puts no file in this folder: --help has to answer without a list file or any data of
  // a board.
  testing::MemoryFileSystem folder;
  testing::InProcessRun help;
  // An assertion that stops the test, as a search of the transcript proves nothing unless the help
  // was really shown and ended with 0.
  ASSERT_EQ(help.run({"--help"}, folder), 0);
  // The search covers the whole transcript, the usage screen and the help on list forms and
  // history included, not just the notes. A word missing from this list goes unnoticed, so a new
  // path or command in the POSIX help is worth adding here.
  for (const char* linuxOnly : {"/srv", "/tmp", "/dev/", "man veldir", "crontab"}) {
    EXPECT_EQ(help.transcript().find(linuxOnly), std::string::npos) << linuxOnly;
  }
}

}  // namespace
}  // namespace veldir
