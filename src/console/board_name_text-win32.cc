#include "console/board_name_text.h"

#include <cstdint>

#include "console/cp437.h"

namespace veldir {

std::string systemFormOf(std::string_view formed) {
  // ASCII as it stands (separators, the drive's colon and byte 0 included); each byte above it
  // as the character code page 437 gives it.
  std::string name;
  name.reserve(formed.size());
  for (const char c : formed) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      name += c;
    } else {
      name.append(cp437Glyph(byte));
    }
  }
  return name;
}

}  // namespace veldir
