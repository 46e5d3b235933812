#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/run.h"
#include "platform/file_system.h"

namespace veldir {

/// What veldir says when status.dat cannot be opened, before it ends with exit code 1.
inline constexpr std::string_view kStatusNotFound = "STATUS.DAT: File not found.";

/// Why status.dat gave no record: the step that failed and its failure code.
struct StatusFileFailure {
  enum class Step { kOpen, kRead, kClose };
  Step step = Step::kOpen;
  /// 100 for a file shorter than one record, else the failure code of the step.
  int code = 0;
};

/// Reads the first record of the board's status.dat into status (decodeStatusRecord), without
/// ending anything: returns what failed, or nothing when status holds the record. For tools that
/// report a failure their own way; veldir itself goes through readStatusRecord.
std::optional<StatusFileFailure> loadStatusRecord(BoardNames& names, StatusRecord& status);

/// Reads the first record of the board's status.dat into run.status. When the
/// file cannot be opened (missing, not a regular file, may not be written) it writes an empty
/// line and "STATUS.DAT: File not found." and ends the run with exit code 1; where the file is
/// there and may be read but not written, it adds to notes, for standard error, the line that
/// says so and names VELDIR_READ_ONLY=1. A file shorter than one record ends the run with the
/// runtime failure report, code 100.
void readStatusRecord(Run& run, std::vector<std::string>& notes);

}  // namespace veldir
