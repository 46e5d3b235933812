#pragma once

#include <string>
#include <utility>
#include <vector>

#include "driver/program.h"
#include "names/drive_folders.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"
#include "replacement/list_file_probe.h"
#include "replacement/list_file_replacement.h"
#include "screen/console.h"
#include "screen/transcript_output.h"
#include "support/memory_list_file_probe.h"

namespace veldir::testing {

/// The whole program run in-process on the files it is given (a MemoryFileSystem, or the
/// machine's files from a folder), a fixed clock and steady clock, the screen model shown as a
/// transcript into memory. The list file guard asks its questions of the machine's files through
/// a MachineListFileProbe, of any other through a MemoryListFileProbe, unless the test gives its
/// own. Look at the screen model, the transcript and the exit code after run().
class InProcessRun {
 public:
  explicit InProcessRun(CalendarDate date = {2024, 6, 15, 6}, TimeOfDay time = {12, 0, 0, 0})
      : clock_(date, time) {}

  int run(const std::vector<std::string>& arguments, FileSystem& files) {
    MemoryListFileProbe probe(files);
    return run(arguments, files, probe);
  }
  int run(const std::vector<std::string>& arguments, MachineFileSystem& files) {
    replaceListFilesIn(files);
    MachineListFileProbe probe(files);
    return run(arguments, files, probe);
  }
  int run(const std::vector<std::string>& arguments, FileSystem& files, ListFileProbe& probe,
          DriveFolders drives = {}) {
    return runProgram(arguments,
                      Platform{console_, clock_, steadyClock_, files, probe, std::move(drives)},
                      errors_);
  }
  /// A run whose environment names folders for drive letters.
  int run(const std::vector<std::string>& arguments, FileSystem& files, DriveFolders drives) {
    MemoryListFileProbe probe(files);
    return run(arguments, files, probe, std::move(drives));
  }
  int run(const std::vector<std::string>& arguments, MachineFileSystem& files,
          DriveFolders drives) {
    replaceListFilesIn(files);
    MachineListFileProbe probe(files);
    return run(arguments, files, probe, std::move(drives));
  }

  const Screen& screen() const { return console_.screen(); }
  /// What a pipe on standard output would have received.
  const std::string& transcript() const { return screenBytes_.text(); }
  const std::string& errors() const { return errors_.text(); }
  FixedClock& clock() { return clock_; }
  /// The run's steady clock: it stands still unless the test moves it on.
  FixedSteadyClock& steadyClock() { return steadyClock_; }
  /// The run's interrupt, for a test to raise.
  ManualInterrupt& interrupt() { return interrupt_; }
  StringSink& screenBytes() { return screenBytes_; }

 private:
  StringSink screenBytes_;
  TranscriptOutput transcript_{screenBytes_};
  ManualInterrupt interrupt_;
  Console console_{transcript_, interrupt_};
  FixedClock clock_;
  FixedSteadyClock steadyClock_;
  StringSink errors_;
};

/// The bytes of a screen row with its trailing blanks removed.
inline std::string rowText(const Screen& screen, int row) {
  std::string text = screen.rowBytes(row);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.pop_back();
  return text;
}

}  // namespace veldir::testing
