// The renderer by its effect, as a terminal sees it: random pairs of screens (each built by
// console operations that the input spells out, so that every frame is one the program can
// show) and random terminal sizes. The bytes renderFrame sends to turn a terminal showing the
// last frame into one showing the next, replayed by the test terminal onto the last, must leave
// it showing the next (the part that fits, its pen and its cursor), with no byte the renderer
// must never send; and from a terminal that shows nothing known, likewise.
//
// The input: byte 0 the terminal's columns (1 to 120), byte 1 its rows (1 to 40), byte 2 flags
// (bit 0: colours left out; bit 1: the terminal shows nothing known; bit 2: the next screen
// is built from a blank one, not from the last), then the operations that build the last
// screen, kSeparator, and those that build the next (see apply).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "screen/screen.h"
#include "screen/terminal_render.h"
#include "support/test_terminal.h"

namespace veldir {
namespace {

using fuzzing::require;

constexpr std::string_view kSeparator = "~~";
constexpr std::size_t kMostOperations = 200;

/// Applies the operations that bytes spell out to screen. Each begins with a byte whose value
/// mod 8 chooses it: 0 to 2 write the next (byte mod 32) bytes (line ends and glyphs alike), 3
/// clears the screen, 4 clears to the end of the line, 5 moves the cursor to the column and row
/// of the next two bytes (mod 82 and mod 27: outside the screen included, which the move
/// ignores), 6 and 7 set the foreground (mod 32, blink from 16) and the background.
void apply(Screen& screen, std::string_view bytes) {
  std::size_t at = 0;
  const auto take = [&]() -> int {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : 0;
  };
  for (std::size_t done = 0; at < bytes.size() && done < kMostOperations; ++done) {
    switch (take() % 8) {
      case 3:
        screen.clearScreen();
        break;
      case 4:
        screen.clearToEndOfLine();
        break;
      case 5: {
        const int column = take() % 82;
        screen.moveCursor(column, take() % 27);
        break;
      }
      case 6:
        screen.setForeground(take() % 32);
        break;
      case 7:
        screen.setBackground(take() % 8);
        break;
      default: {
        const std::size_t length = static_cast<std::size_t>(take() % 32);
        screen.write(bytes.substr(at, length));
        at += std::min(length, bytes.size() - at);
      }
    }
  }
}

/// Replays what renderFrame sends onto a terminal showing last (or nothing known) and requires
/// it to show next.
void requireRenderedOnto(const Screen* last, const Screen& next, TerminalSize size,
                         Colours colours) {
  TestTerminal terminal(size, last, colours);
  require(terminal.replay(renderFrame(last, next, size, colours)).empty(),
          "the renderer sends only what the terminal is to take");
  require(terminal.differenceFrom(next).empty(), "the terminal shows the next frame");
}

}  // namespace
}  // namespace veldir

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldir;
  if (size < 3) return 0;
  const TerminalSize terminal{1 + data[0] % 120, 1 + data[1] % 40};
  const std::uint8_t flags = data[2];
  const Colours colours = (flags & 1) != 0 ? Colours::kLeftOut : Colours::kShown;
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t split = rest.find(kSeparator);
  Screen last;
  apply(last, rest.substr(0, split));
  Screen next;
  if ((flags & 4) == 0) next = last;
  if (split != std::string_view::npos) apply(next, rest.substr(split + kSeparator.size()));
  requireRenderedOnto((flags & 2) != 0 ? nullptr : &last, next, terminal, colours);
  return 0;
}
