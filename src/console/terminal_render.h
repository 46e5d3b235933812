#pragma once

#include <string>

#include "console/screen.h"

namespace veldir {

/// The size of the terminal the screen is shown on, in character cells.
struct TerminalSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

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

/// Where the terminal's cursor stands for screen: the model's cursor, kept inside size.
CursorPosition clippedCursor(const Screen& screen, TerminalSize size);

/// The bytes that turn a terminal showing last into one showing next: only the cells that look
/// different are drawn, an attribute sequence only where the attribute changes, then the pen is
/// left in next's current attribute and the cursor at next's cursor. A null last means the
/// terminal's content, pen and cursor are unknown: every cell is drawn. Only the part of the
/// screen that fits in size is drawn, and nothing is ever written past the terminal's last
/// column, so the terminal never wraps. Pure: no I/O.
std::string renderFrame(const Screen* last, const Screen& next, TerminalSize size);

}  // namespace veldir
