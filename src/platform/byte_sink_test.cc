/*
 * Drives FdSink against real descriptors: a pipe, a full device, a pipe with no reader and a
 * closed descriptor.
 */
#include "platform/byte_sink.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_result.h"

namespace veldir {
namespace {

TEST(FdSinkTest, WritesEverythingThroughAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text(3000, 'q');
  // Nothing reads until this write returns, so the text must fit in the pipe's buffer or the write
  // would block.
  EXPECT_EQ(FdSink(fds[1]).write(text), 0);
  // The read loop sees the end of the file once the write end is closed.
  close(fds[1]);
  std::string got;
  char buffer[1024];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    got.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  EXPECT_EQ(got, text);
}

TEST(FdSinkTest, AFullDeviceIsAShortWrite) {
  const int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(FdSink(fd).write("x"), kShortWrite);
  close(fd);
}

TEST(FdSinkTest, OtherFailuresGiveTheErrorNumber) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  struct sigaction ignore {
  }, previous{};
  // With SIGPIPE at its default action, the write would end the test process instead of returning
  // EPIPE.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  EXPECT_EQ(FdSink(fds[1]).write("x"), EPIPE);
  sigaction(SIGPIPE, &previous, nullptr);
  close(fds[1]);
  EXPECT_EQ(FdSink(fds[1]).write("x"), EBADF);
}

}  // namespace
}  // namespace veldir
