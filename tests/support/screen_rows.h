#pragma once

// The rows a test compares screens by: of a transcript or a capture of a terminal, and of the
// bytes of a live run replayed on the test terminal.

#include <string>
#include <vector>

#include "base/cp437.h"
#include "screen/terminal_render.h"
#include "support/test_terminal.h"

namespace veldir::testing {

/// The rows of a transcript or a capture, without the blank rows at the bottom.
inline std::vector<std::string> rowsOf(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    rows.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

/// What a terminal of 80 x 25 shows after the bytes of a live run: its rows as rowsOf gives
/// them (glyphs in UTF-8, trailing blanks left out), and the first fault the test terminal met
/// in the bytes ("" for none).
struct ReplayedScreen {
  std::vector<std::string> rows;
  std::string fault;
};

inline ReplayedScreen replayedScreen(const std::string& bytes, Colours colours = Colours::kShown) {
  TestTerminal terminal({80, 25}, nullptr, colours);
  ReplayedScreen replayed;
  replayed.fault = terminal.replay(bytes);
  std::string text;
  for (int r = 1; r <= 25; ++r) {
    std::string row;
    for (int c = 1; c <= 80; ++c)
      row += cp437Glyph(terminal.byteAt(c, r));
    while (row.ends_with(' '))
      row.pop_back();
    text += row + "\n";
  }
  replayed.rows = rowsOf(text);
  return replayed;
}

}  // namespace veldir::testing
