/*
 * Splits a data path into its drive letter and the folder standing for it; without a letter, only
 * the path is filled in.
 */
#include "explain/drive_summary.h"

#include <utility>

#include "names/board_name_rules.h"

namespace veldir {

DriveSummary summarizeDrive(const Run& run) {
  return summarizeDrive(run.status.dataPath.str(), run.names.drives());
}

DriveSummary summarizeDrive(std::string dataPath, const DriveFolders& drives) {
  DriveSummary drive;
  drive.dataPath = std::move(dataPath);
  // Reads the field, since the parameter has been moved from.
  drive.letter = driveLetterOf(drive.dataPath);
  if (drive.letter) {
    drive.folder = drives.folderOf(*drive.letter);
    drive.machineDrive = drives.isMachineDrive(*drive.letter);
  }
  return drive;
}

}  // namespace veldir
