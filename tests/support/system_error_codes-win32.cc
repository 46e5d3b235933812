/*
 * Answers with a Win32 error code, the numbering GetLastError uses.
 */
#include <windows.h>

#include "support/system_error_codes.h"

namespace veldir::testing {

int notAFolderCode() {
  return ERROR_DIRECTORY;
}

}  // namespace veldir::testing
