#include "driver/banner.h"

#include <string>

#include "console/short_string.h"

namespace veldir {

void showBanner(Console& console, std::string_view listFileName) {
  console.clearScreen();
  console.setForeground(9);
  console.writeLine(
      std::string("Corvanel File Listing Utility for use with Corvanel v").append(kBoardVersion));
  console.writeLine("Written by Nils Ardo  --  07/26/1989");
  console.setForeground(14);
  console.write("Call ");
  console.setForeground(4);
  console.write("The ");
  console.setForeground(15);
  console.write("Wyvern ");
  console.setForeground(9);
  console.write("BBS:    ");
  console.setForeground(14);
  console.write(std::string(kAuthorPhone).append("    "));
  console.write("2400 baud");
  console.lineEnd();
  console.setForeground(9);
  console.lineEnd();
  console.setForeground(11);
  // The name is shown as an argument is held: its first 255 characters.
  console.writeLine(
      std::string("Outputting to \"").append(LineText(listFileName).view()).append("\""));
  console.lineEnd();
}

}  // namespace veldir
