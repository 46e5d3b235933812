/*
 * Sorts the errno values of a failed open into the kinds callers act on, and tells separately
 * whether descriptors ran out.
 */
#include <cerrno>

#include "platform/open_failure.h"

namespace veldir {

OpenFailure openFailureOf(int error) {
  switch (error) {
    case 0:
      return OpenFailure::kNone;
    case ENOENT:
      return OpenFailure::kMissing;
    case ENOTDIR:
      return OpenFailure::kNotFolder;
    case EACCES:
    case EPERM:
      return OpenFailure::kNotAllowed;
    case EROFS:
      return OpenFailure::kReadOnlyMedium;
    case ETXTBSY:
      return OpenFailure::kInUse;
    case ENAMETOOLONG:
    case ELOOP:
      return OpenFailure::kBadName;
    // EMFILE and ENFILE land here too, so failsForTheSystem holds for them.
    default:
      return OpenFailure::kOther;
  }
}

bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace veldir
