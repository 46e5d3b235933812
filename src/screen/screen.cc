#include "screen/screen.h"

#include <algorithm>

namespace veldir {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

/// Carriage return and line feed act on the cursor; every other byte is a glyph.
bool movesCursor(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte == kCarriageReturn || byte == kLineFeed;
}

/// A colour as the byte the display would be given: any int is taken modulo 256.
unsigned colourByte(int colour) {
  return static_cast<unsigned>(colour) & 0xFFu;
}

}  // namespace

Screen::Screen() {
  for (ScreenRow& r : rows_)
    r.fill(Cell{kBlank, kStartupAttribute});
}

void Screen::clearScreen() {
  for (ScreenRow& r : rows_)
    r.fill(Cell{kBlank, attribute_});
  column_ = 1;
  row_ = 1;
  ++clears_;
}

void Screen::clearToEndOfLine() {
  ScreenRow& r = rows_[static_cast<std::size_t>(row_ - 1)];
  std::fill(r.begin() + (column_ - 1), r.end(), Cell{kBlank, attribute_});
}

void Screen::moveCursor(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  column_ = column;
  row_ = row;
}

void Screen::setForeground(int colour) {
  const unsigned value = colourByte(colour);
  const unsigned blink = value >= 16 ? 0x80u : 0u;
  attribute_ = static_cast<TextAttribute>((attribute_ & 0x70u) | (value & 0x0Fu) | blink);
}

void Screen::setBackground(int colour) {
  const unsigned value = colourByte(colour);
  attribute_ = static_cast<TextAttribute>((attribute_ & 0x8Fu) | ((value & 0x07u) << 4));
}

void Screen::write(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == kCarriageReturn) {
      column_ = 1;
      ++i;
    } else if (byte == kLineFeed) {
      lineFeed();
      ++i;
    } else {
      // A run of glyphs up to the end of the row, drawn through locals: a store to a cell (bytes)
      // could otherwise alias the cursor, which the compiler would then load again every time.
      ScreenRow& r = rows_[static_cast<std::size_t>(row_ - 1)];
      const TextAttribute attribute = attribute_;
      auto column = static_cast<std::size_t>(column_ - 1);
      do {
        r[column++] = Cell{static_cast<std::uint8_t>(bytes[i++]), attribute};
      } while (i < bytes.size() && column < r.size() && !movesCursor(bytes[i]));
      column_ = static_cast<int>(column) + 1;
      if (column_ > kScreenColumns) {
        column_ = 1;
        lineFeed();
      }
    }
  }
}

const Cell& Screen::cell(int column, int row) const {
  return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

const ScreenRow& Screen::row(int row) const {
  return rows_[static_cast<std::size_t>(row - 1)];
}

std::string Screen::rowBytes(int row) const {
  std::string bytes;
  bytes.reserve(kScreenColumns);
  for (const Cell& c : this->row(row))
    bytes.push_back(static_cast<char>(c.byte));
  return bytes;
}

void Screen::lineFeed() {
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  if (scrolled_) scrolled_(rows_.front());
  std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
  rows_.back().fill(Cell{kBlank, attribute_});
}

}  // namespace veldir
