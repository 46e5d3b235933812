#include "support/program_process.h"

#include "support/process_setup.h"

namespace veldir::testing {

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, int timeoutSeconds,
                         const std::function<void(pid_t)>& whileRunning) {
  ProcessSetup setup;
  setup.timeoutSeconds = timeoutSeconds;
  setup.whileRunning = whileRunning;
  return runProcessWith(setup, program, arguments, folder);
}

}  // namespace veldir::testing
