#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/byte_sink.h"
#include "platform/file_result.h"

namespace veldir {

// The bytes go to the descriptor's system handle, not through the C runtime's write: a
// descriptor in text mode would turn every "\n" into CR LF, and the output must be the bytes
// the program formed.
int FdSink::write(std::string_view bytes) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  if (handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, next, chunk, &written, nullptr)) {
      return writeFailureCode(static_cast<int>(GetLastError()));
    }
    if (written == 0) return kShortWrite;
    next += written;
    left -= written;
  }
  return kFileOk;
}

}  // namespace veldir
