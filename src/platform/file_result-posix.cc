/*
 * Turns a full disk or an exceeded quota into kShortWrite.
 */
#include <cerrno>

#include "platform/file_result.h"

namespace veldir {

int writeFailureCode(int error) {
  return error == ENOSPC || error == EDQUOT ? kShortWrite : error;
}

}  // namespace veldir
