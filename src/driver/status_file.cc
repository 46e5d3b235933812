#include "driver/status_file.h"

#include <array>

#include "driver/call_sites.h"
#include "files/record_file.h"
#include "listing/passed_over.h"
#include "listing/records.h"
#include "listing/run_observer.h"

namespace veldir {

namespace {

/// Says that status.dat does not open, and ends the run with exit code 1.
[[noreturn]] void statusNotFound(Run& run, int error, std::vector<std::string>& notes) {
  run.platform.console.lineEnd();
  run.platform.console.writeLine(kStatusNotFound);
  // The board's rule that a record file must be writable is the one cause of these that
  // the sysop cannot see in the message, and the one an environment variable mends.
  if (passOverReasonOf(run.names, "status.dat", error) == PassOverReason::kMayNotBeWritten) {
    notes.push_back(
        "veldir: status.dat is there but may not be written (VELDIR_READ_ONLY=1 lets "
        "veldir read it)");
  }
  endRun(1, kStatusNotFound);
}

}  // namespace

void readStatusRecord(Run& run, std::vector<std::string>& notes) {
  int error = 0;
  auto file = RecordFile::over(run.names.openRecordFile("status.dat", error), kStatusRecordSize);
  if (run.observer) run.observer->fileOpened(RunFile::kStatus, "status.dat", error, file.get());
  if (!file) statusNotFound(run, error, notes);
  std::array<std::uint8_t, kStatusRecordSize> record{};
  checkFileOperation(file->readRecord(0, record.data()), driver_sites::kStatusRead);
  checkFileOperation(file->close(), driver_sites::kStatusClose);
  run.status = decodeStatusRecord(StatusBytes(record));
}

}  // namespace veldir
