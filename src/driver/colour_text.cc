/*
 * Scans the text once, gathering plain bytes into runs; a code byte writes out the run before it
 * and makes the next byte a colour.
 */
#include "driver/colour_text.h"

#include "base/short_string.h"

namespace veldir {

void writeColourText(Console& console, std::string_view text) {
  // A code in byte 255 of a longer text loses its colour byte here and does nothing.
  const LineText held(text);
  bool backgroundPending = false;
  bool foregroundPending = false;
  std::size_t runStart = 0;  // plain bytes are written a run at a time
  const std::string_view bytes = held.view();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // Tested before the code bytes, so 3, 3, "X" sets foreground 3 and writes X.
    if (backgroundPending || foregroundPending) {
      if (backgroundPending) {
        console.setBackground(byte);
      } else {
        console.setForeground(byte);
      }
      backgroundPending = foregroundPending = false;
      runStart = i + 1;
    } else if (byte == 2 || byte == 3) {
      if (i > runStart) console.write(bytes.substr(runStart, i - runStart));
      backgroundPending = byte == 2;
      foregroundPending = byte == 3;
      runStart = i + 1;
    }
  }
  if (!backgroundPending && !foregroundPending && runStart < bytes.size()) {
    console.write(bytes.substr(runStart));
  }
}

}  // namespace veldir
