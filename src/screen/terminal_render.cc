/*
 * Builds the escape sequences and glyphs that take a terminal from one frame to the next. The main
 * loop walks the visible cells row by row, skips those that look unchanged, and tracks where the
 * terminal's cursor and pen stand, so a move or an attribute goes out only when the next glyph
 * needs it. The overloads for screens copy them into frames and take the same path. Nothing is
 * kept between calls, so the caller supplies the last frame.
 */
#include "screen/terminal_render.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/cp437.h"

namespace veldir {

namespace {

/// The ANSI colour number of each PC colour 0-7 (PC blue is ANSI 4, PC red ANSI 1, ...).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int value) {
  // A 32-bit int needs at most 11 characters ("-2147483648"), so the conversion cannot run out of
  // room.
  std::array<char, 12> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), result.ptr);
}

/// Byte 0 draws a blank just as byte 32 does.
std::uint8_t shownByte(std::uint8_t byte) {
  return byte == 0 ? 32 : byte;
}

bool looksTheSame(const Cell& a, const Cell& b, Colours colours) {
  return (colours == Colours::kLeftOut || a.attribute == b.attribute) &&
         shownByte(a.byte) == shownByte(b.byte);
}

}  // namespace

void appendAttribute(std::string& out, TextAttribute attribute) {
  // Bits 0-2 pick the foreground, bit 3 makes it bright, bits 4-6 pick the background and bit 7 is
  // blink. For 0x1F, foreground 7 stays 7 and gives 90 + 7 = 97; background 1 maps to 4 and gives
  // 44.
  const int foreground = kAnsiColour[attribute & 7u];
  const int background = kAnsiColour[(attribute >> 4) & 7u];
  out.append("\x1b[0;");
  appendNumber(out, ((attribute & 8u) != 0 ? 90 : 30) + foreground);
  out.push_back(';');
  appendNumber(out, 40 + background);
  if ((attribute & 0x80u) != 0) out.append(";5");
  out.push_back('m');
}

void appendCursorPosition(std::string& out, int column, int row) {
  out.append("\x1b[");
  appendNumber(out, row);
  out.push_back(';');
  appendNumber(out, column);
  out.push_back('H');
}

Frame Frame::of(const Screen& screen) {
  Frame frame;
  for (int r = 1; r <= kScreenRows; ++r)
    frame.rows[static_cast<std::size_t>(r - 1)] = screen.row(r);
  frame.cursorColumn = screen.cursorColumn();
  frame.cursorRow = screen.cursorRow();
  frame.attribute = screen.attribute();
  return frame;
}

CursorPosition clippedCursor(const Frame& frame, TerminalSize size) {
  return {std::min(frame.cursorColumn, size.columns), std::min(frame.cursorRow, size.rows)};
}

CursorPosition clippedCursor(const Screen& screen, TerminalSize size) {
  return {std::min(screen.cursorColumn(), size.columns), std::min(screen.cursorRow(), size.rows)};
}

std::string renderFrame(const Screen* last, const Screen& next, TerminalSize size,
                        Colours colours) {
  if (last == nullptr) return renderFrame(nullptr, Frame::of(next), size, colours);
  const Frame lastFrame = Frame::of(*last);
  return renderFrame(&lastFrame, Frame::of(next), size, colours);
}

std::string renderFrame(const Frame* last, const Frame& next, TerminalSize size, Colours colours) {
  std::string out;
  if (size.columns < 1 || size.rows < 1) return out;
  const int columns = std::min(size.columns, kScreenColumns);
  const int rows = std::min(size.rows, kScreenRows);

  // What the terminal is known to be doing; column 0 is an unknown cursor (also after the
  // terminal's last column is written, where terminals differ in what they do next).
  // Without colours the pen is never set: it counts as known, whatever it is.
  bool penKnown = last != nullptr || colours == Colours::kLeftOut;
  TextAttribute pen = last != nullptr ? last->attribute : 0;
  // No cell is at 0,0, so the first glyph drawn is preceded by an absolute move.
  CursorPosition cursor{0, 0};
  // This is where the previous call left the cursor, provided it was given the same size.
  if (last != nullptr) cursor = clippedCursor(*last, size);

  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = next.cell(c, r);
      if (last != nullptr && looksTheSame(last->cell(c, r), cell, colours)) continue;
      if (cursor != CursorPosition{c, r}) appendCursorPosition(out, c, r);
      if (colours == Colours::kShown && (!penKnown || pen != cell.attribute)) {
        appendAttribute(out, cell.attribute);
        penKnown = true;
        pen = cell.attribute;
      }
      out.append(cp437Glyph(cell.byte));
      // On an 80-column terminal column 80 gives 0, forcing a move before the next glyph; at 132
      // columns it gives 81.
      cursor = {c == size.columns ? 0 : c + 1, r};
    }
  }

  // The next call takes this frame's attribute as the pen it starts from, so it must be set even
  // if no cell was drawn.
  if (colours == Colours::kShown && (!penKnown || pen != next.attribute)) {
    appendAttribute(out, next.attribute);
  }
  const CursorPosition target = clippedCursor(next, size);
  if (cursor != target) appendCursorPosition(out, target.column, target.row);
  return out;
}

}  // namespace veldir
