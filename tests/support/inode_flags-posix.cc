/*
 * Reads the inode flags through a descriptor, changes the asked bits and writes the whole set
 * back.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/inode_flags.h"

namespace veldir::testing {

bool changeInodeFlag(const std::string& path, int flag, bool on) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool changed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | flag : flags & ~flag;
  changed = changed && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return changed;
}

}  // namespace veldir::testing
