#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace veldir::testing {

/// The description of the demo board (tools/demo_board.txt), for a test binary built with
/// VELDIR_SOURCE_DIR.
inline std::string demoBoardDescription() {
  std::ifstream in(std::string(VELDIR_SOURCE_DIR) + "/tools/demo_board.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace veldir::testing
