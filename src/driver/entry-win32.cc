#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "console/byte_sink.h"
#include "console/clock.h"
#include "console/fatal_signal.h"
#include "console/file_system.h"
#include "console/interrupt.h"
#include "console/list_file_cleanup.h"
#include "console/transcript_output.h"
#include "console/win32_file.h"
#include "console/windows_file_system.h"
#include "driver/entry.h"
#include "driver/machine_run.h"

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

/// The console's output code page, set to UTF-8 while the run writes to it and put back at
/// every way out (the end of the run, or a cleanup when the window closes).
UINT savedOutputCodePage = 0;

void restoreOutputCodePage() noexcept {
  if (savedOutputCodePage != 0) ::SetConsoleOutputCP(savedOutputCodePage);
}

class Utf8ConsoleOutput {
 public:
  Utf8ConsoleOutput() {
    DWORD mode = 0;
    if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
    savedOutputCodePage = ::GetConsoleOutputCP();
    addFatalSignalCleanup(restoreOutputCodePage);
    ::SetConsoleOutputCP(CP_UTF8);
  }
  ~Utf8ConsoleOutput() { restoreOutputCodePage(); }
  Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
  Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;
};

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

std::unique_ptr<FileSystem> machineFileSystem() {
  return std::make_unique<WindowsFileSystem>();
}

int runFromCommandLine(int argc, char** argv) {
  const bool outputClosed = handleMissing(STD_OUTPUT_HANDLE);
  installFatalSignalHandlers();  // the cleanups registered later run when the console closes
  SignalInterrupt interrupt;
  interrupt.install();
  addFatalSignalCleanup(removeUnfinishedListFile);  // an end from outside leaves no half list

  const std::vector<std::string> arguments = commandLineArguments(argc, argv);
  FdSink standardOutput(1);
  FdSink standardError(2);
  SystemClock clock;
  WindowsFileSystem files(interrupt);
  auto run = [&](ScreenOutput& output) {
    return runOnMachine(arguments, output, interrupt, clock, files, standardError);
  };
  if (outputClosed) {
    ClosedSink closedOutput;
    TranscriptOutput transcript(closedOutput);
    return run(transcript);
  }
  // The transcript, in UTF-8 as on every system; a console shows it in UTF-8 for the run.
  Utf8ConsoleOutput utf8;
  TranscriptOutput transcript(standardOutput);
  return run(transcript);
}

}  // namespace veldir
