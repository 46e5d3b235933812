#include "driver/status_file.h"

#include <array>

#include "driver/call_sites.h"
#include "files/record_file.h"
#include "listing/passed_over.h"
#include "listing/records.h"

namespace veldir {

std::optional<StatusFileFailure> loadStatusRecord(BoardNames& names, StatusRecord& status) {
  using Step = StatusFileFailure::Step;
  int error = 0;
  auto file = RecordFile::over(names.openRecordFile("status.dat", error), kStatusRecordSize);
  if (!file) return StatusFileFailure{Step::kOpen, error};
  std::array<std::uint8_t, kStatusRecordSize> record{};
  if (const int code = file->readRecord(0, record.data()); code != 0) {
    return StatusFileFailure{Step::kRead, code};
  }
  if (const int code = file->close(); code != 0) return StatusFileFailure{Step::kClose, code};
  status = decodeStatusRecord(StatusBytes(record));
  return std::nullopt;
}

void readStatusRecord(Run& run, std::vector<std::string>& notes) {
  const auto failure = loadStatusRecord(run.names, run.status);
  if (!failure) return;
  switch (failure->step) {
    case StatusFileFailure::Step::kOpen:
      run.platform.console.lineEnd();
      run.platform.console.writeLine(kStatusNotFound);
      // The board's rule that a record file must be writable is the one cause of these that
      // the sysop cannot see in the message, and the one an environment variable mends.
      if (passOverReasonOf(run.names, "status.dat", failure->code) ==
          PassOverReason::kMayNotBeWritten) {
        notes.push_back(
            "veldir: status.dat is there but may not be written (VELDIR_READ_ONLY=1 lets "
            "veldir read it)");
      }
      endRun(1);
    case StatusFileFailure::Step::kRead:
      failOperation(failure->code, driver_sites::kStatusRead);
    case StatusFileFailure::Step::kClose:
      failOperation(failure->code, driver_sites::kStatusClose);
  }
}

}  // namespace veldir
