// veldir-board: writes a board's data files, from a description or as a synthetic board.

#include <cstdio>
#include <string>
#include <vector>

#include "board_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return veldir::runBoardCommand(args, stdin, stdout, stderr);
}
