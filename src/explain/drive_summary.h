#pragma once

#include <optional>
#include <string>

#include "listing/run.h"

namespace veldir {

/// The drive the board's data path names, and the folder that stands for it, for the head of a
/// report.
struct DriveSummary {
  std::string dataPath;
  /// The drive letter (upper case) the data path starts with, if any.
  std::optional<char> letter;
  /// The folder its VELDIR_DRIVE_ variable names; none when unset or empty, and "X:" is then a
  /// plain folder beside status.dat.
  std::optional<std::string> folder;
};

DriveSummary summarizeDrive(const Run& run);

}  // namespace veldir
