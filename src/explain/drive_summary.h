#pragma once

#include <optional>
#include <string>

#include "listing/run.h"
#include "names/drive_folders.h"

namespace veldir {

/// The drive the board's data path names, and the folder that stands for it, for the head of a
/// report.
struct DriveSummary {
  std::string dataPath;
  /// The drive letter (upper case) the data path starts with, if any.
  std::optional<char> letter;
  /// The folder its VELDIR_DRIVE_ variable names; none when unset or empty, and "X:" is then a
  /// plain folder beside status.dat. On Windows, with no variable, the root of the machine's drive.
  std::optional<std::string> folder;
  /// True when folder is the machine's drive, no variable being set (Windows).
  bool machineDrive = false;
};

DriveSummary summarizeDrive(const Run& run);
/// The summary for a data path and the drive folders the run has.
DriveSummary summarizeDrive(std::string dataPath, const DriveFolders& drives);

}  // namespace veldir
