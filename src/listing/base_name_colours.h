#pragma once

#include <string_view>
#include <vector>

namespace veldir {

/// A piece of a base's name drawn in one colour: its bytes and the foreground its colour codes
/// gave it (0 to 15, the PC's colours), blinking or not.
struct ColouredPart {
  std::string_view bytes;
  int colour = 0;
  bool blink = false;
};

/// The colour a base name starts in, as the progress row draws a base: yellow.
inline constexpr int kBaseNameColour = 14;

/// The name cut at its colour codes into the parts the screen would draw for it: from
/// kBaseNameColour on, byte 3 and the byte after it set the foreground as the console does
/// (that byte mod 16, blinking from 16 on). As in the list's name line, byte 2 and "^" are text.
/// The parts' bytes, joined, are the name without its colour codes; no part is empty. The parts
/// point into name.
std::vector<ColouredPart> colouredParts(std::string_view name);

}  // namespace veldir
