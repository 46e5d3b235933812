#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace veldir {

/// How a screen cell is drawn: bits 0-2 foreground, bit 3 intensity, bits 4-6 background,
/// bit 7 blink. Colour numbers are those of the PC text display.
using TextAttribute = std::uint8_t;

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
/// Yellow on black: the attribute of a colour text mode at start-up.
inline constexpr TextAttribute kStartupAttribute = 14;

/// One character cell: the byte drawn there (a code page 437 glyph) and its attribute.
struct Cell {
  std::uint8_t byte = 32;
  TextAttribute attribute = kStartupAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using ScreenRow = std::array<Cell, kScreenColumns>;

/// The 80 x 25 text screen as plain data: cells, cursor and current attribute. Every console
/// operation acts on it exactly as the console contract says; it holds no escape sequence and
/// does no I/O. Positions are 1-based (column, row).
class Screen {
 public:
  Screen();

  /// Blanks every cell in the current attribute; cursor to column 1, row 1.
  void clearScreen();
  /// Blanks from the cursor to the end of its row in the current attribute; the cursor stays.
  void clearToEndOfLine();
  /// Moves the cursor; ignored when the column or the row lies outside the screen.
  void moveCursor(int column, int row);
  /// Foreground := colour mod 16, blink := colour >= 16; background kept.
  void setForeground(int colour);
  /// Background := colour mod 8; foreground and blink kept.
  void setBackground(int colour);
  /// Draws bytes at the cursor: 13 goes to column 1, 10 one row down (scrolling at the bottom),
  /// every other byte is a glyph in the current attribute, wrapping after column 80.
  void write(std::string_view bytes);

  const Cell& cell(int column, int row) const;
  const ScreenRow& row(int row) const;
  /// The bytes of a row, all 80 of them.
  std::string rowBytes(int row) const;
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }
  TextAttribute attribute() const { return attribute_; }
  /// How many times clearScreen has run; the terminal starts drawing frames at the first.
  int clearCount() const { return clears_; }

  /// Called with each row as it scrolls off the top, before the screen moves up.
  void onScroll(std::function<void(const ScreenRow&)> handler) { scrolled_ = std::move(handler); }

  friend bool operator==(const Screen& a, const Screen& b) {
    return a.rows_ == b.rows_ && a.column_ == b.column_ && a.row_ == b.row_ &&
           a.attribute_ == b.attribute_;
  }

 private:
  void lineFeed();

  std::array<ScreenRow, kScreenRows> rows_;
  int column_ = 1;
  int row_ = 1;
  TextAttribute attribute_ = kStartupAttribute;
  int clears_ = 0;
  std::function<void(const ScreenRow&)> scrolled_;
};

}  // namespace veldir
