#include "platform/held_folder.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/posix_file.h"

namespace veldir {

CallStart HeldFolder::start(const std::string& path) {
  const CallStart asGiven{AT_FDCWD, path.c_str()};
  const std::size_t slash = path.rfind('/');
  // A name of one component, in the root, ending in a separator, or ending in "." or "..": as
  // given, since its last component alone would not say the same from the folder. So is a name
  // too long for the system, which must fail as such, not be reached from its folder.
  if (slash == std::string::npos || slash == 0 || slash + 1 == path.size() ||
      path.size() >= PATH_MAX) {
    return asGiven;
  }
  const char* leaf = path.c_str() + slash + 1;
  if (std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0) return asGiven;
  const std::string_view folder(path.data(), slash);
  if (folder != folder_) {
    // Another folder: remembered, opened only when the next name lies in it too.
    release();
    folder_.assign(folder);
    tried_ = false;
    sinceLook_ = 0;
    return asGiven;
  }
  const bool due = ++sinceLook_ > kNamesBetweenLooks;
  if (due) sinceLook_ = 0;
  if (descriptor_ >= 0 && due && !stillNamed()) {
    release();  // replaced: the folder of that name now is opened
  }
  if (descriptor_ < 0 && (!tried_ || due)) {
    tried_ = true;
    sinceLook_ = 0;
    open();
  }
  if (descriptor_ < 0) return asGiven;
  return {descriptor_, leaf};
}

bool HeldFolder::open() {
  if (room_ < 0) {
    struct rlimit limit {};
    room_ = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= kDescriptorsForAHold;
  }
  if (room_ == 0) return false;
  const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  descriptor_ = fd;
  identity_ = identityOf(st);
  return true;
}

bool HeldFolder::stillNamed() const {
  struct stat st {};
  return ::stat(folder_.c_str(), &st) == 0 && identityOf(st) == identity_;
}

void HeldFolder::release() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace veldir
