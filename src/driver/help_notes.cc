/*
 * Answers a request for help with fixed text, written to the console in order: the usage screen,
 * the notes from the table here, then the help on list forms. After that the run ends with exit
 * code 0.
 */
#include "driver/help_notes.h"

#include <string_view>

#include "driver/list_form_option.h"
#include "driver/usage.h"

namespace veldir {

namespace {

// Indented as the usage screen is: headings from column 8, the rest from column 10.
constexpr std::string_view kNoteLines[] = {
    "",
    "       Notes on this veldir:",
    "         -u, -n and -r are accepted and change nothing.",
    "         After the list file, an argument led by \"/\" holding another \"/\" is a",
    "         prefile (/srv/bbs/header.txt); /s30, /V and /a! are options.",
    "         A visible base passed over (its directory file missing, not a regular",
    "         file, or not to be read or written) is named on standard error.",
    "",
    "       Environment:",
    "         VELDIR_DRIVE_C=folder  the folder that stands for drive C: in names",
    "                                of the board's data (A to Z alike)",
    "         VELDIR_READ_ONLY=1     read permission is enough for the board's files",
    "                                (a board on a read-only mount, a backup)",
    "         NO_COLOR=1             the screen drawn without colour",
    "         TERM=dumb              the screen written as through a pipe",
    "",
    "       Why is a base or a file missing? Run veldir-explain in the board's",
    "       folder with the same arguments. The manual: man veldir (on Windows,",
    "       veldir-manual.txt).",
};

}  // namespace

// Each entry of the table is one line, and an empty entry is a blank one; the first parts the
// notes from the usage screen.
void writeHelpNotes(Console& console) {
  for (std::string_view line : kNoteLines)
    console.writeLine(line);
}

void showHelp(Console& console) {
  writeUsageScreen(console);
  writeHelpNotes(console);
  writeListFormHelp(console);
  // Stays last: it ends the run and does not come back, which lets showHelp be declared
  // [[noreturn]]. Text added below it would not be shown.
  endRun(0);
}

}  // namespace veldir
