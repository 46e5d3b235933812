/*
 * Answers with an errno value, the numbering POSIX calls fail in.
 */
#include <cerrno>

#include "support/system_error_codes.h"

namespace veldir::testing {

int notAFolderCode() {
  return ENOTDIR;
}

}  // namespace veldir::testing
