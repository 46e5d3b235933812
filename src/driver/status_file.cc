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
  status.dataPath.assign(
      std::string_view(reinterpret_cast<const char*>(record + 1), record[0]));
  status.sizeColumnFlag = record[kSizeColumnFlagOffset] != 0;
  status.pointsColumnFlag = record[kPointsColumnFlagOffset] != 0;
  return status;
}

void readStatusRecord(Run& run) {
  int error = 0;
  auto file = RecordFile::openBoardFile(run.platform.files, "status.dat", kStatusRecordSize, error);
  if (!file) {
    run.platform.console.lineEnd();
    run.platform.console.writeLine("STATUS.DAT: File not found.");
    endRun(1);
  }
  std::array<std::uint8_t, kStatusRecordSize> record{};
  checkFileOperation(file->readRecord(0, record.data()), driver_sites::kStatusRead);
  checkFileOperation(file->close(), driver_sites::kStatusClose);
  run.status = decodeStatusRecord(record.data());
}

}  // namespace veldir
