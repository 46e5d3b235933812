#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/mount_points.h"
#include "replacement/list_file_posix.h"
#include "replacement/unreplaceable_list.h"

namespace veldir {

namespace {

/// The magic numbers (statfs's f_type) of the kernel's pseudo file systems: proc, sysfs,
/// cgroup, cgroup2, debugfs, tracefs, securityfs, configfs, efivarfs, bpf, pstore. Written out
/// here, as not every system's headers name them all (configfs is in none).
constexpr std::uint32_t kPseudoFileSystems[] = {
    0x9fa0,      0x62656572, 0x0027e0eb, 0x63677270, 0x64626720, 0x74726163,
    0x73636673,  0x62656570, 0xde5e81e4, 0xcafe4a11, 0x6165676c,
};

/// The file system of the file a name reaches (links followed, a /proc link to a pipe by the
/// pipe's), or of its folder when it reaches nothing yet; none where neither can be asked.
std::optional<std::uint32_t> fileSystemOf(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) {
    if (errno != ENOENT || ::statfs(folderOf(path).c_str(), &fs) != 0) return std::nullopt;
  }
  // f_type is a signed word of the platform's width: its low 32 bits hold the magic number.
  return static_cast<std::uint32_t>(fs.f_type);
}

bool onPseudoFileSystem(const std::string& path) {
  const std::optional<std::uint32_t> type = fileSystemOf(path);
  if (!type) return false;
  for (const std::uint32_t pseudo : kPseudoFileSystems) {
    if (*type == pseudo) return true;
  }
  return false;
}

/// Whether something is mounted on the entry path names: the file's own attribute where the
/// system gives it (statx), else the mount table; none where neither tells.
std::optional<bool> mountedOn(const std::string& path, const struct statx& file) {
  if ((file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
    return (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return std::nullopt;
  const std::size_t slash = path.rfind('/');
  const std::optional<bool> mounted =
      mountedOnEntry(folder, slash == std::string::npos ? path : path.substr(slash + 1));
  ::close(folder);
  return mounted;
}

bool mountedFromItsFoldersDevice(const std::string& path, const struct statx& file) {
  if (!S_ISREG(file.stx_mode) || file.stx_nlink != 1) return false;
  struct stat folder {};
  if (::stat(folderOf(path).c_str(), &folder) != 0) return false;
  const bool sameDevice = major(folder.st_dev) == file.stx_dev_major &&
                          minor(folder.st_dev) == file.stx_dev_minor;
  return sameDevice && mountedOn(path, file).value_or(false);
}

/// The file's own inode flags, as statx gives them, else as FS_IOC_GETFLAGS does on the file
/// opened for reading (a regular file only, so that nothing is driven).
bool appendOnlyOrImmutable(const std::string& path, const struct statx& file) {
  if (!S_ISREG(file.stx_mode)) return false;
  constexpr std::uint64_t kAttributes = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  if ((file.stx_attributes & file.stx_attributes_mask & kAttributes) != 0) return true;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  struct stat opened {};
  const bool flagged = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                       ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                       (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  ::close(fd);
  return flagged;
}

}  // namespace

Unreplaceable unreplaceableListFile(const std::string& path) {
  if (path.empty()) return Unreplaceable::kNo;
  if (onPseudoFileSystem(path)) return Unreplaceable::kPseudoFileSystem;
  struct statx file {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &file) != 0) return Unreplaceable::kNo;
  if (mountedFromItsFoldersDevice(path, file)) return Unreplaceable::kMountedFromItsFoldersDevice;
  if (appendOnlyOrImmutable(path, file)) return Unreplaceable::kAppendOnlyOrImmutable;
  return Unreplaceable::kNo;
}

}  // namespace veldir
