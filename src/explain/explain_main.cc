#include <memory>
#include <string>
#include <vector>

#include "driver/entry.h"
#include "explain/explain_program.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"
#include "replacement/list_file_replacement.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = veldir::commandLineArguments(argc, argv);
  veldir::FdSink output(1);
  veldir::FdSink errors(2);
  veldir::SystemClock clock;
  veldir::SystemSteadyClock steadyClock;
  const std::unique_ptr<veldir::MachineFiles> machine = veldir::machineFiles();
  // The history is read as veldir reads it; nothing of it is locked or made.
  veldir::readHistoriesIn(machine->files);
  // The record files are checked as veldir, in the same environment, would open them.
  if (veldir::processEnvironmentSettings().readOnlyBoard) {
    machine->files.setRecordFileRights(veldir::RecordFileRights::kRead);
  }
  return veldir::runExplain(arguments, machine->files, machine->listFileProbe, clock, steadyClock,
                            output, errors);
}
