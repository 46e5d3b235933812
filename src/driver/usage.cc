/*
 * Writes the usage screen or the version line and then ends the run. The two banner lines are
 * built as strings with colour codes inside, which writeColourText turns into colour changes,
 * while the parameter and option lines go straight to writeLine.
 */
#include "driver/usage.h"

#include <string>
#include <string_view>

#include "common/colour_codes.h"
#include "driver/banner.h"
#include "driver/colour_text.h"
#include "driver/version.h"
#include "screen/pc_colours.h"

namespace veldir {

namespace {

// The colour codes that writeColourText turns into colour changes: a code byte and its value.
std::string foreground(int colour) {
  // The braces make a string of two characters, the code byte and the colour's value; parentheses
  // would ask for a repeat count and one character instead.
  return {kColourCode, static_cast<char>(colour)};
}
std::string background(int colour) {
  // background(0) puts a NUL into the string. std::string keeps its length separately, so joining
  // the banner's parts does not cut it off there.
  return {kBackgroundCode, static_cast<char>(colour)};
}

std::string firstBannerLine() {
  return background(0) + foreground(14) + "VELDIR " + foreground(7) + "- " + foreground(11) +
         "Aug 27 1989" + foreground(7) + " - " + foreground(11) +
         "File listing utility for Corvanel v" + std::string(kBoardVersion);
}

std::string secondBannerLine() {
  return foreground(11) + "Written by Nils Ardo " + foreground(7) + "- " + foreground(4) + "The " +
         foreground(15) + "Wyvern " + foreground(9) + "BBS " + foreground(7) + "- " +
         foreground(11) + std::string(kAuthorPhone) + " " + foreground(7) + "- " + foreground(11) +
         "1200/2400";
}

constexpr std::string_view kUsageLines[] = {
    "",
    "       Parameters:",
    "",
    "       VELDIR listfile [prefile] [-options]",
    "",
    "       Options are:",
    "         -a[A..Z,!]    = AR flags to include",
    "         -d[###]       = DSL level of user to consider",
    "         -o[###]       = Age of user to consider",
    "         -s[###]       = SL level of user to consider",
    "         -u[usernum]   = Includes all bases user \"usernum\" has access to",
    "         -n            = Include \"not-validated\", \"resume-later\" files",
    "         -r            = Exclude \"request\" files",
    "         -v            = Supress verbose descriptions",
    "",
    "       listfile  = Name of file to output file list to.",
    "       prefile   = Text file to be placed at the top of the list.",
};

}  // namespace

void writeUsageScreen(Console& console) {
  console.lineEnd();
  console.setForeground(pc_colours::kWhite);
  writeColourText(console, firstBannerLine());
  console.lineEnd();
  writeColourText(console, secondBannerLine());
  console.lineEnd();
  // The second banner line is already ended here, so the empty first entry shows as a blank line
  // between banner and parameters.
  for (std::string_view line : kUsageLines)
    console.writeLine(line);
}

void showUsage(Console& console, int exitCode) {
  writeUsageScreen(console);
  // The screen has to be written first: endRun does not come back, which the [[noreturn]] in the
  // header relies on.
  endRun(exitCode);
}

void showVersion(Console& console) {
  console.writeLine(std::string("veldir ").append(kProgramVersion));
  endRun(0);
}

}  // namespace veldir
