#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/mount_points.h"
#include "platform/posix_file.h"
#include "replacement/list_file_posix.h"
#include "replacement/list_file_probe.h"
#include "replacement/unreplaceable_list.h"

namespace veldir {

namespace {

/// True when the listing of the open folder dir tells every entry's kind, and each is a regular
/// file or a folder (no link, device, FIFO or socket). Closes dir.
bool listsPlain(DIR* dir) {
  bool plain = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      plain = plain && errno == 0;
      break;
    }
    if (entry->d_type != DT_REG && entry->d_type != DT_DIR) {
      plain = false;
      break;
    }
  }
  ::closedir(dir);
  return plain;
}

}  // namespace

MachineListFileProbe::MachineListFileProbe(MachineFileSystem& files) : files_(files) {
  files_.notePlainListingsIn(&plainListings_);
}

MachineListFileProbe::~MachineListFileProbe() {
  files_.notePlainListingsIn(nullptr);
}

std::optional<std::string> MachineListFileProbe::listFileTarget(const std::string& path,
                                                                int& error) {
  return followListFileLinks(files_.baseFolder(), path, error);
}

bool MachineListFileProbe::listFileNeverPutInPlace(const std::string& target) {
  return unreplaceableListFile(files_.located(target)) != Unreplaceable::kNo;
}

std::optional<LinkedFile> MachineListFileProbe::linkedFile(const std::string& path) {
  struct stat st {};
  if (::stat(files_.located(path).c_str(), &st) != 0) return std::nullopt;
  return LinkedFile{identityOf(st), static_cast<std::uint64_t>(st.st_nlink)};
}

std::optional<FileIdentity> MachineListFileProbe::plainFolder(const std::string& path) {
  const int fd = ::open(files_.located(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  // A file or folder mounted on an entry shows the mounted one under the entry's name, whatever
  // the listing says of the entry: asked every time, as a mount moves no time of the folder.
  if (mountedInFolder(fd)) {
    ::close(fd);
    return std::nullopt;
  }
  const FileIdentity identity = identityOf(st);
  const std::int64_t modified = nanosecondsOf(st.st_mtim);
  const std::int64_t changed = nanosecondsOf(st.st_ctim);
  // A folder listed plain whose times have not moved since holds what it held then.
  if (plainListings_.holds(identity, modified, changed) && !changedLately(modified, changed)) {
    ::close(fd);
    return identity;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  if (!listsPlain(dir)) return std::nullopt;
  return identity;
}

}  // namespace veldir
