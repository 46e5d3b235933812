/*
 * Writes the answer to --help as fixed blocks of lines, with two kinds of text put in between: the
 * default caller, built from the start-up constants, and the two lines that differ by system,
 * taken from helpExamples(). The blocks are cut in the middle of a sentence where a system's line
 * goes, so the order of the calls in writeHelpNotes is part of the text.
 */
#include "driver/help_notes.h"

#include <span>
#include <string>
#include <string_view>

#include "driver/help_examples.h"
#include "driver/history_options.h"
#include "driver/list_form_option.h"
#include "driver/reference_user.h"
#include "driver/usage.h"

namespace veldir {

namespace {

// Indented as the usage screen is: headings from column 8, the rest from column 10. Every line
// stays within 79 columns: one of 80 would end at the screen's edge and its line end would add
// an empty row.
constexpr std::string_view kCommandLineNotes[] = {
    "",
    "       Notes on this veldir:",
    "         The list file comes first, then prefiles and options in any order.",
    "         Several prefiles may be given: VELDIR FILES.TXT HEADER.TXT RULES.TXT",
    "         copies HEADER.TXT, then RULES.TXT, to the top of the list.",
};

// The last line stops in mid-sentence: fullPathPrefile, written straight after this block, goes on
// with "prefile (...)". A line added at the end here would split that sentence.
constexpr std::string_view kOptionNotes[] = {
    "         -u, -n and -r are accepted and change nothing.",
    "         After the list file, an argument led by \"/\" holding another \"/\" is a",
};

// Ends in mid-sentence too: the manual line of helpExamples() completes "in the board's" with
// "folder with the same arguments".
constexpr std::string_view kEndNotes[] = {
    "         A visible base passed over (its directory file missing, not a regular",
    "         file, or not to be read or written) is named on standard error.",
    "",
    "       Exit codes:",
    "         0    the list file is written, or --help or --version answered",
    "         1    the usage screen, \"STATUS.DAT: File not found.\", a \"** \" message",
    "         2    two list forms, or --new refused: nothing read, nothing written",
    "         255  interrupted with Ctrl-C",
    "         NNN  \"Runtime error NNN\": 100 a short read, 101 a full disk, 12 out of",
    "              memory, else the system's error number (the manual: EXIT STATUS)",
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
};

void writeLines(Console& console, std::span<const std::string_view> lines) {
  for (std::string_view line : lines)
    console.writeLine(line);
}

/// The caller a run lists for when no option changes it, as start-up builds it.
void writeDefaultCaller(Console& console) {
  // Built from the constants of the start-up caller, so the help follows a change to them. SL and
  // DSL both show kStartupLevel. The lengths vary with the values, so longer ones must still leave
  // each line within 79 columns.
  console.writeLine("         Without options the caller has SL " + std::to_string(kStartupLevel) +
                    ", DSL " + std::to_string(kStartupLevel) + ", age " +
                    std::to_string(kStartupAge) + ", sex " + std::string(1, kStartupSex) +
                    ", no AR");
  console.writeLine("         flags and a " + std::string(kStartupSpeed) + " baud connection.");
}

}  // namespace

// The expected text of the help tests holds these lines in this order, so a line changed here or
// in helpExamples() has to be changed there as well.
void writeHelpNotes(Console& console) {
  const HelpExamples examples = helpExamples();
  writeLines(console, kCommandLineNotes);
  writeDefaultCaller(console);
  writeLines(console, kOptionNotes);
  console.writeLine(examples.fullPathPrefile);
  writeLines(console, kEndNotes);
  console.writeLine(examples.manual);
}

void showHelp(Console& console) {
  writeUsageScreen(console);
  writeHelpNotes(console);
  writeListFormHelp(console);
  writeHistoryHelp(console);
  // Ends the run with exit code 0 and does not come back, which the [[noreturn]] of showHelp
  // relies on; whatever the help is to show must be written before it.
  endRun(0);
}

}  // namespace veldir
