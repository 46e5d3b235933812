#include "explain/drive_summary.h"

#include "console/board_name_rules.h"

namespace veldir {

DriveSummary summarizeDrive(const Run& run) {
  DriveSummary drive;
  drive.dataPath = run.status.dataPath.str();
  drive.letter = driveLetterOf(drive.dataPath);
  if (drive.letter) drive.folder = run.names.drives().folderOf(*drive.letter);
  return drive;
}

}  // namespace veldir
