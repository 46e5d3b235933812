/*
 * Paints the start-up heading piece by piece; a colour stays in force until the next
 * setForeground, so each change has to come before the text it tints.
 */
#include "driver/banner.h"

#include <string>

#include "common/held_argument.h"
#include "screen/pc_colours.h"

namespace veldir {

void showBanner(Console& console, std::string_view listFileName) {
  console.clearScreen();
  console.setForeground(pc_colours::kLightBlue);
  console.writeLine(
      std::string("Corvanel File Listing Utility for use with Corvanel v").append(kBoardVersion));
  console.writeLine("Written by Nils Ardo  --  07/26/1989");
  console.setForeground(pc_colours::kYellow);
  console.write("Call ");
  console.setForeground(pc_colours::kRed);
  console.write("The ");
  console.setForeground(pc_colours::kWhite);
  console.write("Wyvern ");
  console.setForeground(pc_colours::kLightBlue);
  console.write("BBS:    ");
  console.setForeground(pc_colours::kYellow);
  console.write(std::string(kAuthorPhone).append("    "));
  console.write("2400 baud");
  console.lineEnd();
  console.setForeground(pc_colours::kLightBlue);
  // The line end above closed row 3, which the write calls built up; this one leaves row 4 blank,
  // so the list file's name lands on row 5.
  console.lineEnd();
  console.setForeground(pc_colours::kLightCyan);
  console.writeLine(
      std::string("Outputting to \"").append(heldArgument(listFileName).view()).append("\""));
  console.lineEnd();
}

}  // namespace veldir
