/*
 * Checks the advice given when a drive letter's folder is there but a folder further along the
 * name is not. One table drives it: each case builds the same in-memory board, points drive C:
 * somewhere, and compares the whole hint text, so a change of wording in the hints has to be made
 * here too. An empty expected hint means that nothing may be said of the drive.
 */
#include "explain/board_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "names/board_names.h"
#include "names/drive_folders.h"
#include "platform/file_result.h"
#include "platform/steady_clock.h"
#include "support/memory_file_system.h"

namespace veldir {
namespace {

/// A board of data path C:\BBS\DATA\ copied to srv/dos/c, and the folders a sysop might name for
/// drive C: by mistake.
void writeBoards(testing::MemoryFileSystem& files) {
  files.writeFile("status.dat", std::string(5666, '\0'));
  files.writeFile("srv/dos/c/BBS/DATA/uploads.dat", "");
  // Found before DATA is looked for, so the hint gives status.dat as its reason although this
  // folder holds both.
  files.writeFile("srv/board/status.dat", "");
  files.makeFolder("srv/board/DATA");
  // Lower case on purpose: the match ignores ASCII case, and the hint quotes DATA as the formed
  // name spells it.
  files.makeFolder("srv/other/data");
  files.makeFolder("srv/empty");
  files.makeFolder("C:\\");  // the machine's own drive, as the resolver names it
}

TEST(BoardCheckHints, NameTheFolderForTheDriveWhereTheVariableNamesAFolderBelowIt) {
  struct HintCase {
    const char* name;
    std::string driveC;  // the folder for drive C:; empty for the machine's drive
    std::string formed;
    std::string hint;
  };
  // With C:\BBS\GONE\verbose.dat, two components resolve (C: and BBS), so the drive's folder is
  // already proven right and the hint stays empty; only a miss straight after the drive letter
  // puts the variable in doubt.
  const HintCase cases[] = {
      {"the board's folder itself", "srv/dos/c/BBS", "C:\\BBS\\DATA\\uploads.dat",
       "VELDIR_DRIVE_C names \"srv/dos/c/BBS\", which is \"BBS\" itself: a folder of the board, "
       "not the root of drive C:; set VELDIR_DRIVE_C to \"srv/dos/c\""},
      {"the folder of status.dat", "srv/board", "C:\\BBS\\DATA\\uploads.dat",
       "VELDIR_DRIVE_C names \"srv/board\", which holds status.dat: a folder of the board, not "
       "the root of drive C:; set VELDIR_DRIVE_C to the folder that holds \"BBS\""},
      {"a folder that holds the next one", "srv/other", "C:\\BBS\\DATA\\uploads.dat",
       "VELDIR_DRIVE_C names \"srv/other\", which holds \"DATA\": a folder of the board, not the "
       "root of drive C:; set VELDIR_DRIVE_C to the folder that holds \"BBS\""},
      {"some other folder", "srv/empty", "C:\\BBS\\DATA\\uploads.dat", ""},
      {"the right folder, the file missing", "srv/dos/c", "C:\\BBS\\DATA\\verbose.dat", ""},
      {"a folder missing below the right one", "srv/dos/c", "C:\\BBS\\GONE\\verbose.dat", ""},
      {"the machine's drive", "", "C:\\BBS\\DATA\\uploads.dat",
       "VELDIR_DRIVE_C is not set, so C: is this machine's drive; where the board's drive C: is a "
       "folder here, set VELDIR_DRIVE_C to it"},
      {"the machine's drive, the file missing", "", "C:\\uploads.dat", ""},
  };
  for (const HintCase& c : cases) {
    testing::MemoryFileSystem files;
    writeBoards(files);
    DriveFolders drives;
    if (c.driveC.empty()) {
      drives.setMachineDrive('C');
    } else {
      drives.set('C', c.driveC);
    }
    FixedSteadyClock steadyClock;
    BoardNames names(files, drives, steadyClock);
    // No open is made here: ENOENT stands in for its result, and the hint comes from resolving the
    // name.
    const BoardFileCheck check = describeBoardFile(names, RunFile::kUploads, c.formed, ENOENT);
    EXPECT_EQ(check.verdict, FileVerdict::kMissing) << c.name;
    EXPECT_EQ(check.hint, c.hint) << c.name;
  }
}

}  // namespace
}  // namespace veldir
