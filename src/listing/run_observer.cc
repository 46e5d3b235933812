/*
 * Gives each of a run's files a fixed word for reports, without regard to its actual path.
 */
#include "listing/run_observer.h"

namespace veldir {

std::string_view runFileWord(RunFile file) {
  switch (file) {
    case RunFile::kStatus:
      return "status.dat";
    case RunFile::kUserList:
      return "user.lst";
    case RunFile::kUploads:
      return "uploads.dat";
    case RunFile::kVerbose:
      return "verbose.dat";
    case RunFile::kDirectory:
      return "directory file";
    case RunFile::kListFile:
      return "list file";
    // Leaves the switch for the return after it, so every path returns a word.
    case RunFile::kHistory:
      break;
  }
  return "history";
}

}  // namespace veldir
