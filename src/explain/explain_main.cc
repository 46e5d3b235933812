#include <memory>
#include <string>
#include <vector>

#include "console/byte_sink.h"
#include "console/clock.h"
#include "console/environment.h"
#include "console/file_system.h"
#include "console/steady_clock.h"
#include "driver/entry.h"
#include "explain/explain_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = veldir::commandLineArguments(argc, argv);
  veldir::FdSink output(1);
  veldir::FdSink errors(2);
  veldir::SystemClock clock;
  veldir::SystemSteadyClock steadyClock;
  const std::unique_ptr<veldir::FileSystem> files = veldir::machineFileSystem();
  // The record files are checked as veldir, in the same environment, would open them.
  if (veldir::processEnvironmentSettings().readOnlyBoard) {
    files->setRecordFileRights(veldir::RecordFileRights::kRead);
  }
  return veldir::runExplain(arguments, *files, clock, steadyClock, output, errors);
}
