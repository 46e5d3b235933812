/*
 * Sorts Windows error codes of a failed open into the shared kinds, and tells separately whether
 * handles ran out.
 */
#include <windows.h>

#include "platform/open_failure.h"

namespace veldir {

OpenFailure openFailureOf(int error) {
  switch (error) {
    case 0:
      return OpenFailure::kNone;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:  // a drive letter with no drive
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return OpenFailure::kMissing;
    case ERROR_PATH_NOT_FOUND:  // a folder of the name is missing, or is a file
    case ERROR_DIRECTORY:
      return OpenFailure::kNotFolder;
    case ERROR_ACCESS_DENIED:
      return OpenFailure::kNotAllowed;
    case ERROR_WRITE_PROTECT:
      return OpenFailure::kReadOnlyMedium;
    // Another open handle or a locked range stands in the way; kInUse is not given on this system.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OpenFailure::kHeldOpen;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_CANT_RESOLVE_FILENAME:
      return OpenFailure::kBadName;
    // ERROR_TOO_MANY_OPEN_FILES ends here as kOther, so only outOfDescriptors tells a caller that
    // freeing a handle may help.
    default:
      return OpenFailure::kOther;
  }
}

bool outOfDescriptors(int error) { return error == ERROR_TOO_MANY_OPEN_FILES; }

}  // namespace veldir
