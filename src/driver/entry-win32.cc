#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/entry.h"
#include "driver/machine_run.h"
#include "platform/byte_sink.h"
#include "platform/fatal_signal.h"
#include "platform/interrupt.h"
#include "platform/win32_file.h"
#include "replacement/history_file.h"
#include "replacement/list_file_replacement.h"
#include "screen/transcript_output.h"
#include "screen/windows_console.h"

namespace veldir {

namespace {

/// A standard output that was missing when the program started: every write fails as a write
/// to a handle that is not there.
class ClosedSink : public ByteSink {
 public:
  int write(std::string_view) override { return ERROR_INVALID_HANDLE; }
};

/// True when the process has no standard handle of that kind.
bool handleMissing(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

std::vector<std::string> commandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i)
    arguments.push_back(utf8Name(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::unique_ptr<MachineFiles> machineFiles() {
  auto machine = std::make_unique<MachineFiles>();
  replaceListFilesIn(machine->files);
  return machine;
}

int runProcess(int argc, char** argv) {
  const bool outputClosed = handleMissing(STD_OUTPUT_HANDLE);
  installFatalSignalHandlers();  // the cleanups registered later run when the console closes
  SignalInterrupt interrupt;
  interrupt.install();
  addFatalSignalCleanup(removeUnfinishedListFile);     // an end from outside leaves no half list
  addFatalSignalCleanup(removeUnfinishedHistoryFile);  // nor a half history

  MachineRun machine(commandLineArguments(argc, argv), interrupt);
  if (outputClosed) {
    ClosedSink closedOutput;
    TranscriptOutput transcript(closedOutput);
    return machine.withScreen(transcript);
  }
  // A console shows the run in UTF-8, drawn live where it takes the escape sequences of a
  // terminal, else as the transcript; its modes are put back however the run ends.
  ConsoleOutputModes console;
  if (console.virtualTerminal() && !machine.settings().plainTerminal) {
    // As on a terminal: the alarm shows a frame that came too soon after the last one, should
    // no other follow.
    WindowsConsoleTerminal terminal(::GetStdHandle(STD_OUTPUT_HANDLE));
    return runDrawnLive(machine, machine.standardOutput(), terminal);
  }
  // The transcript, in UTF-8 as on every system.
  TranscriptOutput transcript(machine.standardOutput());
  return machine.withScreen(transcript);
}

}  // namespace veldir
