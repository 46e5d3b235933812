#include "driver/status_file.h"

#include <array>
#include <string_view>

#include "console/record_file.h"
#include "driver/call_sites.h"

namespace veldir {

namespace {
constexpr std::size_t kSizeColumnFlagOffset = 2707;
constexpr std::size_t kPointsColumnFlagOffset = 2708;
}  // namespace

StatusRecord decodeStatusRecord(const std::uint8_t* record) {
  StatusRecord status;
  status.dataPath.assign(std::string_view(reinterpret_cast<const char*>(record + 1), record[0]));
  status.sizeColumnFlag = record[kSizeColumnFlagOffset] != 0;
  status.pointsColumnFlag = record[kPointsColumnFlagOffset] != 0;
  return status;
}

std::optional<StatusFileFailure> loadStatusRecord(BoardNames& names, StatusRecord& status) {
  using Step = StatusFileFailure::Step;
  int error = 0;
  auto file = RecordFile::openBoardFile(names, "status.dat", kStatusRecordSize, error);
  if (!file) return StatusFileFailure{Step::kOpen, error};
  std::array<std::uint8_t, kStatusRecordSize> record{};
  if (const int code = file->readRecord(0, record.data()); code != 0) {
    return StatusFileFailure{Step::kRead, code};
  }
  if (const int code = file->close(); code != 0) return StatusFileFailure{Step::kClose, code};
  status = decodeStatusRecord(record.data());
  return std::nullopt;
}

void readStatusRecord(Run& run) {
  const auto failure = loadStatusRecord(run.names, run.status);
  if (!failure) return;
  switch (failure->step) {
    case StatusFileFailure::Step::kOpen:
      run.platform.console.lineEnd();
      run.platform.console.writeLine(kStatusNotFound);
      endRun(1);
    case StatusFileFailure::Step::kRead:
      failOperation(failure->code, driver_sites::kStatusRead);
    case StatusFileFailure::Step::kClose:
      failOperation(failure->code, driver_sites::kStatusClose);
  }
}

}  // namespace veldir
