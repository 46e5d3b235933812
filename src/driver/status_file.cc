/*
 * Loads the board's status record in two layers: loadStatusRecord opens, reads and closes the file
 * and returns the first step that failed, and readStatusRecord turns that failure into the end of
 * the run.
 */
#include "driver/status_file.h"

#include <array>

#include "driver/call_sites.h"
#include "files/record_file.h"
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
  // Assigned only after the close has succeeded, so on any failure the caller's status keeps its
  // old value.
  status = decodeStatusRecord(StatusBytes(record));
  return std::nullopt;
}

void readStatusRecord(Run& run) {
  const auto failure = loadStatusRecord(run.names, run.status);
  if (!failure) return;
  switch (failure->step) {
    case StatusFileFailure::Step::kOpen:
      run.platform.console.lineEnd();
      run.platform.console.writeLine(kStatusNotFound);
      // endRun does not return, so kOpen cannot fall into the kRead case.
      endRun(1);
    case StatusFileFailure::Step::kRead:
      failOperation(failure->code, driver_sites::kStatusRead);
    case StatusFileFailure::Step::kClose:
      failOperation(failure->code, driver_sites::kStatusClose);
  }
}

}  // namespace veldir
