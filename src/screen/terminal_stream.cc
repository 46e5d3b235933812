/*
 * Turns console operations into a byte stream that uses only relative cursor movement. After each
 * operation the cursor and its row are remembered, and the next change is compared with them to
 * tell a move from a clear to end of line. Calls must therefore come in the order of the
 * operations, each with the screen as it stands afterwards.
 */
#include "screen/terminal_stream.h"

#include <string>

#include "base/cp437.h"

namespace veldir {

namespace {

/// Cursor forward by count columns (nothing for 0).
void appendForward(std::string& out, int count) {
  if (count <= 0) return;
  out.append("\x1b[");
  out.append(std::to_string(count));
  out.push_back('C');
}

}  // namespace

void StreamRenderer::setPen(std::string& out, TextAttribute attribute) {
  // With colours left out penSet_ stays false, so finish sends no reset either.
  if (colours_ == Colours::kLeftOut || (penSet_ && pen_ == attribute)) return;
  appendAttribute(out, attribute);
  penSet_ = true;
  pen_ = attribute;
}

void StreamRenderer::newLine(std::string& out, int column) {
  out.append("\r\n");
  appendForward(out, column - 1);
}

void StreamRenderer::lineFeed(std::string& out, int column) {
  // At column 1 (after a carriage return) a bare line feed ends up there whatever the
  // terminal's output translation; elsewhere the column is set explicitly.
  if (column == 1) {
    out.push_back('\n');
  } else {
    newLine(out, column);
  }
}

void StreamRenderer::remember(const Screen& screen) {
  cursor_ = {screen.cursorColumn(), screen.cursorRow()};
  row_ = screen.row(screen.cursorRow());
}

void StreamRenderer::wrote(std::string& out, const Screen& screen, std::string_view bytes,
                           TextAttribute attribute) {
  // screen is already past these bytes, so the starting column comes from the remembered cursor.
  int column = cursor_.column;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 13) {
      out.push_back('\r');
      column = 1;
    } else if (byte == 10) {
      lineFeed(out, column);
    } else {
      setPen(out, attribute);
      out.append(cp437Glyph(byte));
      if (++column > kScreenColumns) {
        // The line end goes out at once after column 80, whatever the terminal's own width.
        newLine(out, 1);
        column = 1;
      }
    }
  }
  remember(screen);
}

void StreamRenderer::changed(std::string& out, const Screen& screen) {
  const CursorPosition now{screen.cursorColumn(), screen.cursorRow()};
  if (now != cursor_) {
    if (now.row > cursor_.row) {
      // From row 3 to row 6 this sends two line ends and newLine the third.
      for (int r = cursor_.row; r < now.row - 1; ++r)
        out.append("\r\n");
      newLine(out, now.column);
    } else {
      out.push_back('\r');
      appendForward(out, now.column - 1);
    }
  } else if (screen.row(now.row) != row_) {
    // The pen goes first because many terminals fill erased cells with the current background.
    setPen(out, screen.attribute());
    out.append("\x1b[K");
  }
  remember(screen);
}

void StreamRenderer::finish(std::string& out) {
  if (penSet_) out.append("\x1b[0m");
  penSet_ = false;
}

}  // namespace veldir
