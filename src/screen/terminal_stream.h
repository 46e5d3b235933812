#pragma once

#include <string>
#include <string_view>

#include "screen/screen.h"
#include "screen/terminal_render.h"

namespace veldir {

/// The terminal's view of the console before the screen is first cleared: a stream that goes
/// where the shell's cursor is, never positioned absolutely. Text goes out as it is written
/// (glyphs in UTF-8, so no byte of it is a control character), with an attribute sequence
/// wherever the attribute changes; a line end, a line feed and the wrap after column 80 go out
/// as carriage return and line feed; cursor moves become forward moves (a move up stays on the
/// current line); a clear to end of line erases the rest of the terminal's line. With colours
/// left out no attribute sequence is written. Pure: it only appends bytes.
class StreamRenderer {
 public:
  explicit StreamRenderer(Colours colours = Colours::kShown) : colours_(colours) {}

  /// bytes were drawn in attribute; screen is the state after them.
  void wrote(std::string& out, const Screen& screen, std::string_view bytes,
             TextAttribute attribute);
  /// A cursor move, a colour change or a clear to end of line; screen is the state after it.
  void changed(std::string& out, const Screen& screen);
  /// Ends the stream: the terminal's own attributes back if any were set.
  void finish(std::string& out);

 private:
  void setPen(std::string& out, TextAttribute attribute);
  /// A carriage return and line feed, then forward to column.
  void newLine(std::string& out, int column);
  /// The model's line feed at column: one row down, same column.
  void lineFeed(std::string& out, int column);
  void remember(const Screen& screen);

  Colours colours_;
  bool penSet_ = false;
  TextAttribute pen_ = 0;
  CursorPosition cursor_;
  /// The model's row at the cursor after the last operation, to see a clear to end of line.
  ScreenRow row_ = Screen().row(1);
};

}  // namespace veldir
