#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace veldir {

/// The veldir-board command, given its arguments without the program name:
///   DESCRIPTION FOLDER   writes the board a description file describes ("-": standard input)
///   --synthetic BASES ENTRIES FOLDER [--seed N] [--verbose-share X] [--hidden-share X]
/// In the library, not in board_main.cc, so tests run it in-process. Reads a description
/// given as "-" from in; the synthetic counts go to out, messages and the usage to err.
/// Returns the exit code: 0, 1 when the board cannot be written, 2 for a bad command line.
int runBoardCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out,
                    std::FILE* err);

}  // namespace veldir
