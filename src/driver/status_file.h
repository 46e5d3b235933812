#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "listing/run.h"
#include "platform/file_system.h"

namespace veldir {

/// What veldir says when status.dat cannot be opened, before it ends with exit code 1.
inline constexpr std::string_view kStatusNotFound = "STATUS.DAT: File not found.";

/// Reads the first record of the board's status.dat into run.status. When the
/// file cannot be opened (missing, not a regular file, may not be written) it writes an empty
/// line and "STATUS.DAT: File not found." and ends the run with exit code 1; where the file is
/// there and may be read but not written, it adds to notes, for standard error, the line that
/// says so and names VELDIR_READ_ONLY=1. A file shorter than one record ends the run with the
/// runtime failure report, code 100. A run's observer is told of the open.
void readStatusRecord(Run& run, std::vector<std::string>& notes);

}  // namespace veldir
