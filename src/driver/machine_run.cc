/*
 * Joins the program to the machine. The constructor prepares the file system from the
 * environment's settings, and withScreen builds the Platform that runProgram runs on. runDrawnLive
 * wraps a terminal in a live output and passes it to withScreen.
 */
#include "driver/machine_run.h"

#include <optional>
#include <utility>

#include "driver/program.h"
#include "names/drive_folders.h"
#include "platform/steady_clock.h"
#include "replacement/list_file_replacement.h"
#include "screen/console.h"
#include "screen/terminal_alarm.h"
#include "screen/terminal_output.h"

namespace veldir {

MachineRun::MachineRun(std::vector<std::string> arguments, Interrupt& interrupt)
    : arguments_(std::move(arguments)),
      interrupt_(interrupt),
      settings_(processEnvironmentSettings()),
      files_(interrupt) {
  replaceListFilesIn(files_);
  if (settings_.readOnlyBoard) files_.setRecordFileRights(RecordFileRights::kRead);
}

int MachineRun::withScreen(ScreenOutput& output) {
  Console console(output, interrupt_);
  std::vector<FileIdentity> streams;
  // Descriptors 1 and 2 are standard output and standard error; one without an identity is left
  // out, so streams may be empty.
  for (const int fd : {1, 2}) {
    if (const std::optional<FileIdentity> stream = identifyKeepingStream(fd)) {
      streams.push_back(*stream);
    }
  }
  const SystemSteadyClock steadyClock;
  return runProgram(arguments_,
                    Platform{console, clock_, steadyClock, files_, listFileProbe_,
                             processDriveFolders(), streams},
                    standardError_);
}

int runDrawnLive(MachineRun& machine, ByteSink& out, Terminal& terminal) {
  TerminalOutput live(out, terminal, machine.colours());
  // Declared after live, so destroyed before it: the callback refers to live.
  ThreadAlarm alarm([&live] { live.drawHeldFrame(); });
  live.useAlarm(alarm);
  return machine.withScreen(live);
}

}  // namespace veldir
