#pragma once

#include <string>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "platform/list_file_probe.h"
#include "screen/screen_output.h"
#include "screen/terminal.h"
#include "screen/terminal_render.h"

namespace veldir {

/// What the real program runs veldir with on every system, made by each system's entry
/// (entry-posix.cc, entry-win32.cc): the arguments, the interrupt, the clock, the machine's files
/// and the guard's probe of them, and standard error for the reports the screen cannot take.
/// withScreen adds the rest of the machine's platform and runs the program.
struct MachineRun {
  const std::vector<std::string>& arguments;
  Interrupt& interrupt;
  const Clock& clock;
  FileSystem& files;
  ListFileProbe& listFileProbe;
  ByteSink& errors;

  /// Runs veldir with the screen shown through output, on a platform made of the parts above,
  /// the steady clock, the drive variables of the environment, and standard output and standard
  /// error known to the guard (the list file may not be either). Returns the exit code.
  int withScreen(ScreenOutput& output) const;
};

/// Runs veldir with the screen drawn live on terminal through out: a TerminalOutput (its colours
/// left out where colours says so), and the alarm that shows a frame held back when no console
/// call follows it. The terminal's own set-up (modes, signal handlers) is the entry's.
int runDrawnLive(const MachineRun& machine, ByteSink& out, Terminal& terminal, Colours colours);

}  // namespace veldir
