#pragma once

// A small terminal for tests: it understands exactly the sequences the screen renderer sends
// (cursor position, attributes, erase display, UTF-8 text of code page 437 glyphs) and reports
// anything else as a fault, so a test can replay rendered bytes and look at the result.

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "screen/screen.h"
#include "screen/terminal_render.h"
#include "support/control_sequence.h"

namespace veldir {

class TestTerminal {
 public:
  /// A terminal of the given size showing shown (pen and cursor as the renderer leaves them),
  /// or, with a null shown, showing nothing known: every cell, the pen and the cursor unknown.
  /// With colours left out, an attribute sequence other than a reset is a fault, text goes out in
  /// the terminal's own colours, and only glyphs and the cursor are compared.
  TestTerminal(TerminalSize size, const Screen* shown, Colours colours = Colours::kShown)
      : size_(size),
        colours_(colours),
        cells_(static_cast<std::size_t>(size.columns * size.rows), Shown{'?', -1}) {
    for (int b = 1; b < 256; ++b)
      glyphs_[std::string(cp437Glyph(static_cast<std::uint8_t>(b)))] = static_cast<std::uint8_t>(b);
    if (shown == nullptr) return;
    for (int r = 1; r <= std::min(size.rows, kScreenRows); ++r) {
      for (int c = 1; c <= std::min(size.columns, kScreenColumns); ++c) {
        const Cell& cell = shown->cell(c, r);
        at(c, r) = {cell.byte == 0 ? std::uint8_t{32} : cell.byte, cell.attribute};
      }
    }
    const CursorPosition cursor = clippedCursor(*shown, size);
    column_ = cursor.column;
    row_ = cursor.row;
    setPen(shown->attribute());
  }

  /// Replays bytes; returns "" or a description of the first fault.
  std::string replay(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      std::string fault;
      if (b == 0x1B) {
        fault = sequence(bytes, i);
      } else if (b < 0x20 || b == 0x7F) {
        fault = "control byte " + std::to_string(b);
      } else {
        fault = text(bytes, i);
      }
      if (!fault.empty()) return fault + " at offset " + std::to_string(i);
    }
    return "";
  }

  /// "" when the terminal shows next (the part that fits), with its pen in next's attribute
  /// and its cursor at next's cursor; else the first difference.
  std::string differenceFrom(const Screen& next) const {
    for (int r = 1; r <= std::min(size_.rows, kScreenRows); ++r) {
      for (int c = 1; c <= std::min(size_.columns, kScreenColumns); ++c) {
        const Cell& want = next.cell(c, r);
        const Shown& got = at(c, r);
        const bool sameAttribute = colours_ == Colours::kLeftOut || got.attribute == want.attribute;
        if (got.byte != (want.byte == 0 ? 32 : want.byte) || !sameAttribute) {
          return "cell " + std::to_string(c) + "," + std::to_string(r) + " shows " +
                 std::to_string(got.byte) + "@" + std::to_string(got.attribute) + ", want " +
                 std::to_string(want.byte) + "@" + std::to_string(want.attribute);
        }
      }
    }
    if (colours_ == Colours::kShown && pen() != next.attribute()) {
      return "pen " + std::to_string(pen());
    }
    const CursorPosition cursor = clippedCursor(next, size_);
    if (column_ != cursor.column || row_ != cursor.row) {
      return "cursor at " + std::to_string(column_) + "," + std::to_string(row_);
    }
    return "";
  }

  /// How many glyphs were drawn.
  int glyphsDrawn() const { return glyphsDrawn_; }
  /// The byte a cell shows; '?' for a cell never drawn since an unknown start.
  std::uint8_t byteAt(int column, int row) const { return at(column, row).byte; }

 private:
  /// A cell as the terminal shows it; attribute -1 is the terminal's own default colours.
  struct Shown {
    std::uint8_t byte;
    int attribute;
  };

  Shown& at(int column, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * size_.columns + column - 1)];
  }
  const Shown& at(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * size_.columns + column - 1)];
  }

  int pen() const {
    if (foreground_ < 0 || background_ < 0) return -1;
    return foreground_ | (background_ << 4) | (blink_ ? 0x80 : 0);
  }
  void setPen(TextAttribute attribute) {
    foreground_ = attribute & 0x0F;
    background_ = (attribute >> 4) & 7;
    blink_ = (attribute & 0x80) != 0;
  }

  static int pcColour(int ansi) {
    static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPc[ansi];
  }

  std::string sequence(std::string_view bytes, std::size_t& i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return "escape without [";
    const std::optional<ControlSequence> read = readControlSequence(bytes, i);
    if (!read) return "unfinished sequence";
    const std::vector<int>& params = read->parameters;
    const std::vector<bool>& given = read->given;
    const char final = read->final;
    if (final == 'H') {
      const int row = given[0] ? params[0] : 1;
      const int column = params.size() > 1 && given[1] ? params[1] : 1;
      if (params.size() > 2 || row < 1 || row > size_.rows || column < 1 ||
          column > size_.columns) {
        return "cursor position outside the terminal";
      }
      row_ = row;
      column_ = column;
      return "";
    }
    if (final == 'J' && params.size() == 1 && params[0] == 2) {
      for (Shown& cell : cells_)
        cell = {32, -1};
      return "";
    }
    if (final == 'm') return attributes(params);
    return std::string("unexpected sequence ending in ") + final;
  }

  std::string attributes(const std::vector<int>& params) {
    if (colours_ == Colours::kLeftOut) {
      const bool reset = std::all_of(params.begin(), params.end(), [](int p) { return p == 0; });
      return reset ? "" : "a colour sequence without colours";
    }
    const int before = pen();
    for (const int p : params) {
      if (p == 0) {
        foreground_ = -1;
        background_ = -1;
        blink_ = false;
      } else if (p >= 30 && p <= 37) {
        foreground_ = pcColour(p - 30);
      } else if (p >= 90 && p <= 97) {
        foreground_ = pcColour(p - 90) + 8;
      } else if (p >= 40 && p <= 47) {
        background_ = pcColour(p - 40);
      } else if (p == 5) {
        blink_ = true;
      } else {
        return "unexpected attribute " + std::to_string(p);
      }
    }
    if (before >= 0 && before == pen()) return "attribute sequence that changes nothing";
    return "";
  }

  std::string text(std::string_view bytes, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > bytes.size()) return "cut UTF-8";
    const auto found = glyphs_.find(std::string(bytes.substr(i, length)));
    if (found == glyphs_.end()) return "not a code page 437 glyph";
    i += length;
    if (column_ == 0) return "text with the cursor in an unknown place";
    if (colours_ == Colours::kShown && pen() < 0) return "text in the terminal's default colours";
    at(column_, row_) = {found->second, pen()};
    ++glyphsDrawn_;
    column_ = column_ == size_.columns ? 0 : column_ + 1;
    return "";
  }

  TerminalSize size_;
  Colours colours_;
  std::vector<Shown> cells_;
  std::map<std::string, std::uint8_t> glyphs_;
  int column_ = 0;  // 0: unknown
  int row_ = 0;
  int foreground_ = -1;
  int background_ = -1;
  bool blink_ = false;
  int glyphsDrawn_ = 0;
};

}  // namespace veldir
