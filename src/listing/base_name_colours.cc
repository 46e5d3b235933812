/*
 * Turns a coded name into parts by carrying the colour and blink of each code over to the text
 * after it.
 */
#include "listing/base_name_colours.h"

#include "common/colour_codes.h"

namespace veldir {

std::vector<ColouredPart> colouredParts(std::string_view name) {
  std::vector<ColouredPart> parts;
  int colour = kBaseNameColour;
  bool blink = false;
  ColourCodeReader reader(name, kNameCodes);
  for (CodedTextPiece piece; reader.next(piece);) {
    if (piece.kind == CodedTextPiece::Kind::kText) {
      parts.push_back({piece.bytes, colour, blink});
    } else if (piece.kind == CodedTextPiece::Kind::kCode) {
      // Byte 30 gives colour 14, blinking; a later byte 1 ends the blinking.
      colour = piece.value % 16;
      blink = piece.value >= 16;
    }
  }
  return parts;
}

}  // namespace veldir
