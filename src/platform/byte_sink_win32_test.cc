/*
 * Checks that FdSink writes to Windows pipes byte for byte, and which system error codes
 * writeFailureCode turns into kShortWrite.
 */
#include "platform/byte_sink.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_result.h"

namespace veldir {
namespace {

/// Everything the read end of a pipe gives until the write end is closed.
std::string drain(int fd) {
  // Reading through the system handle bypasses the C runtime's text mode, which would turn \r\n
  // into \n and take \x1a as the end of the file.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  std::string got;
  char buffer[1024];
  DWORD n = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &n, nullptr) && n > 0)
    got.append(buffer, n);
  return got;
}

TEST(FdSinkWin32Test, WritesEveryByteUntranslatedThroughATextModePipe) {
  int fds[2];
  // The buffer must hold the whole text, 3013 bytes, as the pipe is drained after the write has
  // returned.
  ASSERT_EQ(_pipe(fds, 65536, _O_TEXT), 0);
  const std::string text = "line\nnext\r\n" + std::string(3000, 'q') + "\x1a\n";
  EXPECT_EQ(FdSink(fds[1]).write(text), kFileOk);
  _close(fds[1]);
  EXPECT_EQ(drain(fds[0]), text);
  _close(fds[0]);
}

TEST(FdSinkWin32Test, AGoneReaderGivesTheSystemErrorCode) {
  int fds[2];
  ASSERT_EQ(_pipe(fds, 4096, _O_BINARY), 0);
  _close(fds[0]);
  // The expected value is a Windows error code, not an errno value.
  EXPECT_EQ(FdSink(fds[1]).write("x"), ERROR_NO_DATA);
  _close(fds[1]);
}

TEST(WriteFailureCodeWin32Test, LackOfSpaceIsAShortWriteAndOtherCodesStay) {
  EXPECT_EQ(writeFailureCode(ERROR_DISK_FULL), kShortWrite);
  EXPECT_EQ(writeFailureCode(ERROR_HANDLE_DISK_FULL), kShortWrite);
  EXPECT_EQ(writeFailureCode(ERROR_ACCESS_DENIED), ERROR_ACCESS_DENIED);
  EXPECT_EQ(writeFailureCode(ERROR_NO_DATA), ERROR_NO_DATA);
}

}  // namespace
}  // namespace veldir
