#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/byte_sink.h"
#include "console/screen_output.h"
#include "console/terminal.h"
#include "console/terminal_render.h"
#include "console/terminal_stream.h"

namespace veldir {

/// Shows the screen on a terminal. Until the first clearScreen the console's output is a stream
/// where the shell's cursor is (StreamRenderer); from it on the terminal is cleared and shows the
/// model with absolute positioning, redrawn by frame differences (renderFrame) at most about 30
/// times a second, and always once more at finish, which then resets the attributes, leaves the
/// cursor where the model has it and puts the terminal's modes back. The echo of typed keys is
/// off from construction to finish.
class TerminalOutput : public ScreenOutput {
 public:
  /// The shortest time between two frames.
  static constexpr std::int64_t kFrameMilliseconds = 33;

  TerminalOutput(ByteSink& sink, Terminal& terminal);

  int wrote(const Screen& screen, std::string_view bytes, TextAttribute attribute) override;
  /// Nothing to do: once the screen is drawn, the next frame shows the scroll.
  int scrolledOff(const ScreenRow&) override { return 0; }
  int changed(const Screen& screen) override;
  int finish(const Screen& screen) override;

 private:
  /// Draws a frame now, or notes one is due when the last was too recent (unless forced).
  int frame(const Screen& screen, bool force);
  int send();

  ByteSink& sink_;
  Terminal& terminal_;
  StreamRenderer stream_;
  bool drawing_ = false;  // past the first clearScreen
  /// The frame the terminal shows, and at what size; empty when that is not known.
  std::optional<Screen> shown_;
  TerminalSize shownSize_;
  std::int64_t lastFrame_ = 0;
  std::string out_;
};

}  // namespace veldir
