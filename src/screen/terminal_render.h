#pragma once

#include <array>
#include <string>

#include "screen/screen.h"
#include "screen/terminal_size.h"

namespace veldir {

/// What a terminal is to show of a screen, as plain data: its cells, its current attribute (the
/// pen) and its cursor. A frame can be kept and updated row by row apart from the screen.
struct Frame {
  std::array<ScreenRow, kScreenRows> rows;
  int cursorColumn = 1;
  int cursorRow = 1;
  TextAttribute attribute = kStartupAttribute;

  /// The frame that shows screen as it is now.
  static Frame of(const Screen& screen);
  const Cell& cell(int column, int row) const {
    return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
  friend bool operator==(const Frame&, const Frame&) = default;
};

/// Whether a terminal is shown the screen's colours (and blink), or only its glyphs and
/// positions (NO_COLOR).
enum class Colours { kShown, kLeftOut };

/// Appends the ECMA-48 select-graphic-rendition sequence that sets the whole pen to attribute,
/// from a reset: foreground (bright forms as 90-97), background, blink.
void appendAttribute(std::string& out, TextAttribute attribute);

/// Appends the cursor-position sequence for the 1-based column and row.
void appendCursorPosition(std::string& out, int column, int row);

/// A 1-based cursor position on the terminal.
struct CursorPosition {
  int column = 1;
  int row = 1;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

/// Where the terminal's cursor stands for a frame: the model's cursor, kept inside size.
CursorPosition clippedCursor(const Frame& frame, TerminalSize size);
CursorPosition clippedCursor(const Screen& screen, TerminalSize size);

/// The bytes that turn a terminal showing last into one showing next: only the cells that look
/// different are drawn, an attribute sequence only where the attribute changes, then the pen is
/// left in next's current attribute and the cursor at next's cursor. A null last means the
/// terminal's content, pen and cursor are unknown: every cell is drawn. Only the part of the
/// screen that fits in size is drawn, and nothing is ever written past the terminal's last
/// column, so the terminal never wraps. With colours left out no attribute sequence is written
/// at all, and a cell that differs only in its attribute looks the same. Pure: no I/O.
std::string renderFrame(const Frame* last, const Frame& next, TerminalSize size,
                        Colours colours = Colours::kShown);
/// The same for frames taken of screens.
std::string renderFrame(const Screen* last, const Screen& next, TerminalSize size,
                        Colours colours = Colours::kShown);

}  // namespace veldir
