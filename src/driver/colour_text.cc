/*
 * Splits a line into text and colour codes and applies them in order; the last colours set stay in
 * force after the return.
 */
#include "driver/colour_text.h"

#include "base/short_string.h"
#include "common/colour_codes.h"

namespace veldir {

void writeColourText(Console& console, std::string_view text) {
  const LineText held(text);
  ColourCodeReader reader(held.view(), kScreenCodes);
  for (CodedTextPiece piece; reader.next(piece);) {
    switch (piece.kind) {
      case CodedTextPiece::Kind::kText:
        console.write(piece.bytes);
        break;
      case CodedTextPiece::Kind::kCode:
        // A background code keeps the foreground: bytes 2 and 1 turn attribute 14 into 0x1E.
        if (piece.code == kBackgroundCode) {
          console.setBackground(piece.value);
        } else {
          console.setForeground(piece.value);
        }
        break;
      case CodedTextPiece::Kind::kCodeAtEnd:
        break;  // a code with no value after it changes nothing
    }
  }
}

}  // namespace veldir
