#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "board_builder.h"

namespace veldir::testing {

/// A board of `bases` visible bases of one entry each, "Topic 0", "Topic 1", ...
inline BoardSpec topicsBoard(int bases) {
  BoardSpec board{.dataPath = "data/"};
  for (int b = 0; b < bases; ++b) {
    board.bases.push_back(BaseSpec{.name = "Topic " + std::to_string(b),
                                   .fileName = "T" + std::to_string(b),
                                   .entries = {{.fileName = "F.ZIP", .description = "file"}}});
  }
  return board;
}

/// The number of lines of the list file that start with text.
inline int linesStartingWith(const std::string& list, const std::string& text) {
  int count = 0;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = std::min(list.find('\n', at), list.size());
    if (list.compare(at, text.size(), text) == 0) ++count;
    at = end + 1;
  }
  return count;
}

}  // namespace veldir::testing
