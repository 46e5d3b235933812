/*
 * Turns the two Windows disk-full codes into kShortWrite.
 */
#include <windows.h>

#include "platform/file_result.h"

namespace veldir {

int writeFailureCode(int error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kShortWrite : error;
}

}  // namespace veldir
