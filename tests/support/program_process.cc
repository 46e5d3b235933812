#include "support/program_process.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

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

bool signalWhileWaitingOnPrefile(const std::string& fifo, pid_t child, int signalNumber) {
  const int writer = open(fifo.c_str(), O_WRONLY);
  if (writer < 0) return false;
  constexpr char kLines[] = "first line\r\nsecond";
  const bool written = write(writer, kLines, sizeof kLines - 1) == sizeof kLines - 1;
  int unread = written ? 1 : 0;
  for (int i = 0; i < 1000 && unread > 0; ++i) {
    ioctl(writer, FIONREAD, &unread);
    usleep(10 * 1000);
  }
  usleep(100 * 1000);
  kill(child, signalNumber);
  usleep(200 * 1000);
  close(writer);
  return written;
}

}  // namespace veldir::testing
