#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "driver/entry.h"
#include "driver/machine_run.h"
#include "platform/byte_sink.h"
#include "platform/fatal_signal.h"
#include "platform/interrupt.h"
#include "replacement/history_file.h"
#include "replacement/list_file_replacement.h"
#include "screen/terminal.h"
#include "screen/terminal_alarm.h"
#include "screen/terminal_sink.h"
#include "screen/transcript_output.h"

namespace veldir {

namespace {

/// A standard output that was closed when the program started: every write fails as a write
/// to a closed descriptor does.
class ClosedSink : public ByteSink {
 public:
  int write(std::string_view) override { return EBADF; }
};

/// Reopens a closed standard descriptor on /dev/null, so that no file the program opens takes
/// its number. Returns true when it was closed.
bool reopenIfClosed(int fd) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (opened != -1 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
  return true;
}

}  // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::unique_ptr<MachineFiles> machineFiles() {
  auto machine = std::make_unique<MachineFiles>();
  replaceListFilesIn(machine->files);
  return machine;
}

int runProcess(int argc, char** argv) {
  reopenIfClosed(0);
  const bool outputClosed = reopenIfClosed(1);
  reopenIfClosed(2);
  signal(SIGPIPE, SIG_IGN);      // a reader that has gone gives EPIPE, reported as a failure
  installFatalSignalHandlers();  // the cleanups registered later run before a signal ends it
  SignalInterrupt interrupt;
  interrupt.install();
  addFatalSignalCleanup(
      removeUnfinishedListFile);  // a signal that ends the run leaves no half list
  addFatalSignalCleanup(removeUnfinishedHistoryFile);  // nor a half history

  MachineRun machine(commandLineArguments(argc, argv), interrupt);
  if (outputClosed) {
    ClosedSink closedOutput;
    TranscriptOutput transcript(closedOutput);
    return machine.withScreen(transcript);
  }
  if (isTerminal(1) && !machine.settings().plainTerminal) {
    // The screen drawn live; a signal that ends or stops the run puts the terminal back first.
    // The alarm shows a frame that came too soon after the last one, should no other follow,
    // and the whole frame after a stop or a resize. Its writes never wait on the terminal past
    // an interrupt.
    PosixTerminal terminal(1);
    installTerminalSignalHandlers(ThreadAlarm::ringFromSignal);
    TerminalSink terminalOutput(1, interrupt);
    return runDrawnLive(machine, terminalOutput, terminal);
  }
  // Through a pipe, into a file, or on a terminal whose TERM takes no escape sequence (unset,
  // empty, "dumb"): the transcript.
  TranscriptOutput transcript(machine.standardOutput());
  return machine.withScreen(transcript);
}

}  // namespace veldir
