#pragma once

#include "screen/screen.h"

namespace veldir {

/// The size of the terminal the screen is shown on, in character cells.
struct TerminalSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

}  // namespace veldir
