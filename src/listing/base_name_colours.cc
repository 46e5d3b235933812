#include "listing/base_name_colours.h"

#include "common/colour_codes.h"

namespace veldir {

std::vector<ColourRun> colourRuns(std::string_view name) {
  std::vector<ColourRun> runs;
  int colour = kBaseNameColour;
  bool blink = false;
  ColourCodeReader reader(name, kNameCodes);
  for (ColourPiece piece; reader.next(piece);) {
    if (piece.kind == ColourPiece::Kind::kText) {
      runs.push_back({piece.bytes, colour, blink});
    } else if (piece.kind == ColourPiece::Kind::kCode) {
      colour = piece.value % 16;
      blink = piece.value >= 16;
    }
  }
  return runs;
}

}  // namespace veldir
