#include "support/program_process.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include "support/process_setup.h"
#include "support/process_state.h"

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
  // veldir has taken the lines once the FIFO holds none, and waits for more once it waits in a
  // call: the read of the rest of the second line, the one call it can wait in then.
  waitUntil(
      [&] {
        int unread = 0;
        ioctl(writer, FIONREAD, &unread);
        return unread == 0 && processState(child) == 'S';
      },
      10);
  kill(child, signalNumber);
  // The FIFO stays open until the run has ended, so that the signal, not the end of the
  // prefile, ends it.
  waitUntilEnded(child, 10);
  close(writer);
  return written;
}

}  // namespace veldir::testing
