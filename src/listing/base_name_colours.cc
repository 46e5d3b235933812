/*
 * Splits a name at byte 3 in one pass, ending the run before a colour change so that its text
 * keeps the earlier colour.
 */
#include "listing/base_name_colours.h"

#include <cstddef>

namespace veldir {

std::vector<ColourRun> colourRuns(std::string_view name) {
  constexpr char kColourCode = 3;
  std::vector<ColourRun> runs;
  ColourRun current{{}, kBaseNameColour, false};
  std::size_t runStart = 0;
  const auto endRun = [&](std::size_t end) {
    // After a code byte that ends the name, runStart is past its size, where substr would throw.
    if (end > runStart) {
      current.bytes = name.substr(runStart, end - runStart);
      runs.push_back(current);
    }
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != kColourCode) continue;
    endRun(i);
    if (i + 1 < name.size()) {
      const auto colour = static_cast<unsigned char>(name[i + 1]);
      current.colour = colour % 16;
      current.blink = colour >= 16;
    }
    ++i;  // the colour byte goes with its code
    runStart = i + 1;
  }
  endRun(name.size());
  return runs;
}

}  // namespace veldir
