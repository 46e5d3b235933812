#pragma once

// A run of the whole program in-process on the board of a fuzz input (board_input.h): the board's
// files in a file system in memory, a fixed clock, the screen as a transcript in memory.

#include <cstddef>
#include <string>
#include <vector>

#include "board_input.h"
#include "driver/program.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/steady_clock.h"
#include "screen/console.h"
#include "screen/transcript_output.h"
#include "support/memory_file_system.h"
#include "support/memory_list_file_probe.h"

namespace veldir::fuzzing {

/// What a run left: the files (the board's and what the run wrote), the exit code, what a pipe
/// on standard output and standard error received.
struct BoardRun {
  testing::MemoryFileSystem files;
  int exitCode = 0;
  std::string screen;
  std::string errors;
};

/// Writes the board's files into run.files and runs veldir on them with the arguments.
inline void runOnBoard(const BoardInput& board, const std::vector<std::string>& arguments,
                       BoardRun& run) {
  run.files.makeFolder("data");
  for (std::size_t i = 0; i < kBoardFiles.size(); ++i) {
    if (board.files[i]) run.files.writeFile(kBoardFiles[i], *board.files[i]);
  }
  StringSink screenBytes;
  TranscriptOutput transcript(screenBytes);
  Console console(transcript);
  const FixedClock clock({2024, 6, 15, 6}, {12, 0, 0, 0});
  const FixedSteadyClock steadyClock;
  StringSink errors;
  testing::MemoryListFileProbe probe(run.files);
  run.exitCode =
      runProgram(arguments, Platform{console, clock, steadyClock, run.files, probe}, errors);
  run.screen = screenBytes.text();
  run.errors = errors.text();
}

}  // namespace veldir::fuzzing
