#pragma once

#include <string>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "replacement/list_file_probe.h"
#include "screen/screen_output.h"
#include "screen/terminal.h"
#include "screen/terminal_render.h"

namespace veldir {

/// A run of veldir on the machine: the part of the real program that is the same on every
/// system, made by each system's entry (entry-posix.cc, entry-win32.cc) once the process is set
/// up. It reads the environment once and holds what the run is given from the machine: the
/// arguments, the interrupt, standard output and standard error, the clock, the machine's files
/// (record files only read where the environment says the board is read only) and the guard's
/// probe of them. The entry chooses the screen's output and runs it through withScreen.
class MachineRun {
 public:
  MachineRun(std::vector<std::string> arguments, Interrupt& interrupt);

  const EnvironmentSettings& settings() const { return settings_; }
  ByteSink& standardOutput() { return standardOutput_; }
  /// The live screen's colours: left out where the environment asks for none.
  Colours colours() const { return settings_.noColour ? Colours::kLeftOut : Colours::kShown; }

  /// Runs veldir with the screen shown through output, on a platform made of the parts above,
  /// the steady clock, the drive variables of the environment, and standard output and standard
  /// error known to the guard (the list file may not be either). Returns the exit code.
  int withScreen(ScreenOutput& output);

 private:
  std::vector<std::string> arguments_;
  Interrupt& interrupt_;
  EnvironmentSettings settings_;
  FdSink standardOutput_{1};
  FdSink standardError_{2};
  SystemClock clock_;
  MachineFileSystem files_;
  MachineListFileProbe listFileProbe_{files_};
};

/// Runs veldir with the screen drawn live on terminal through out: a TerminalOutput (in the
/// machine run's colours), and the alarm that shows a frame held back when no console call
/// follows it. The terminal's own set-up (modes, signal handlers) is the entry's.
int runDrawnLive(MachineRun& machine, ByteSink& out, Terminal& terminal);

}  // namespace veldir
