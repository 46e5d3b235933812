#include "driver/machine_run.h"

#include <optional>

#include "driver/program.h"
#include "names/drive_folders.h"
#include "platform/steady_clock.h"
#include "screen/console.h"
#include "screen/terminal_alarm.h"
#include "screen/terminal_output.h"

namespace veldir {

int MachineRun::withScreen(ScreenOutput& output) const {
  Console console(output, interrupt);
  std::vector<FileIdentity> streams;
  for (const int fd : {1, 2}) {
    if (const std::optional<FileIdentity> stream = identifyKeepingStream(fd)) {
      streams.push_back(*stream);
    }
  }
  const SystemSteadyClock steadyClock;
  return runProgram(
      arguments,
      Platform{console, clock, steadyClock, files, listFileProbe, processDriveFolders(), streams},
      errors);
}

int runDrawnLive(const MachineRun& machine, ByteSink& out, Terminal& terminal, Colours colours) {
  TerminalOutput live(out, terminal, colours);
  ThreadAlarm alarm([&live] { live.drawHeldFrame(); });
  live.useAlarm(alarm);
  return machine.withScreen(live);
}

}  // namespace veldir
