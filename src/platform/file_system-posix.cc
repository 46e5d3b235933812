#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/descriptor_reserve.h"
#include "platform/file_result.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "platform/interrupt.h"
#include "platform/plain_listings.h"
#include "platform/posix_file.h"

namespace veldir {

namespace {

// A call that a signal interrupts (EINTR) is made again, unless the signal was the user's
// interrupt: the handler is installed without SA_RESTART precisely so that a read or open
// blocked on a pipe returns, and the interrupt's check then ends the run.

/// A file descriptor owned from open to close.
class PosixFile : public File {
 public:
  PosixFile(int fd, const Interrupt& interrupt, std::int64_t sizeAtOpen = -1,
            FileIdentity identity = {})
      : fd_(fd), interrupt_(interrupt), sizeAtOpen_(sizeAtOpen), identity_(identity) {}
  ~PosixFile() override { close(); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    // A regular file comes back short only at its end or on a signal: keep reading so that a
    // caller never mistakes an interrupted read for the end of the file.
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) {
        interrupt_.check();
        continue;
      }
      if (n < 0) return -errno;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
  }

  std::int64_t read(void* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -errno;
      interrupt_.check();
    }
  }

  int write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(fd_, bytes, size);
      if (n < 0 && errno == EINTR) {
        interrupt_.check();
        continue;
      }
      if (n < 0) return writeFailureCode(errno);
      if (n == 0) return kShortWrite;
      bytes += n;
      size -= static_cast<std::size_t>(n);
      // A write to a pipe that a signal cut short returns what it wrote; the user's
      // interrupt must end the run here as it does when nothing was written.
      if (size > 0) interrupt_.check();
    }
    return kFileOk;
  }

  std::int64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -errno;
    return st.st_size;
  }

  std::int64_t sizeAtOpen() const override { return sizeAtOpen_; }
  /// The file the open found (a record file's; none for others).
  const FileIdentity& identity() const { return identity_; }
  /// A record file kept open and looked at again: the size measured then.
  void remeasured(std::int64_t size) { sizeAtOpen_ = size; }

  int close() override {
    if (fd_ < 0) return kFileOk;
    const int result = ::close(fd_);
    fd_ = -1;
    // The descriptor is gone even when close reports EINTR, so that is no failure.
    return result != 0 && errno != EINTR ? errno : kFileOk;
  }

 private:
  int fd_;
  const Interrupt& interrupt_;
  std::int64_t sizeAtOpen_;
  FileIdentity identity_;
};

/// Sets mode to the type and permission bits of an open descriptor; false (error set) when fstat
/// fails.
bool descriptorMode(int fd, mode_t& mode, int& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
    return false;
  }
  mode = st.st_mode;
  return true;
}

/// openat, made again after a signal unless interrupt is requested (which ends the run). The
/// descriptor, or -1 with error set.
int openDescriptorAt(const CallStart& start, int flags, int& error, const Interrupt& interrupt) {
  for (;;) {
    const int fd = ::openat(start.folder, start.name, flags);
    if (fd >= 0) return fd;
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
    interrupt.check();
  }
}

/// The name the system is given for path (MachineFileSystem::located), with no copy where that
/// is path itself (absolute, or no base folder); a name joined to the base is put into joined.
const std::string& locatedIn(const std::string& base, const std::string& path,
                             std::string& joined) {
  if (base.empty() || path.empty() || path.front() == '/') return path;
  joined = base + "/" + path;
  return joined;
}

}  // namespace

std::unique_ptr<File> adoptDescriptor(int fd, const Interrupt& interrupt) {
  return std::make_unique<PosixFile>(fd, interrupt);
}

int openDescriptor(const std::string& path, int flags, int& error, const Interrupt& interrupt) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
    interrupt.check();
  }
}

std::string MachineFileSystem::located(const std::string& path) const {
  std::string joined;
  return locatedIn(base_, path, joined);
}

CallStart MachineFileSystem::startOf(const std::string& located) {
  if (!held_) held_ = std::make_shared<HeldFolder>();
  return held_->start(located);
}

std::unique_ptr<File> MachineFileSystem::openRecordFile(const std::string& name, int& error) {
  std::string joined;
  const std::string& path = locatedIn(base_, name, joined);
  const CallStart start = startOf(path);
  // The name is looked at before anything is opened: a record file can only be a regular file,
  // and anything else (a folder, a FIFO, a device) fails as a missing file does, never opened.
  struct stat named {};
  if (::fstatat(start.folder, start.name, &named, 0) != 0) {
    error = errno;
    return nullptr;
  }
  if (!S_ISREG(named.st_mode)) {
    error = ENOENT;
    return nullptr;
  }
  // A record file that may not be written fails to open, though it is only ever read: the
  // effective user's access check says so without a write handle (and on a read-only mount).
  // Where read permission is enough, only that is asked.
  const int wanted = recordFileRights() == RecordFileRights::kRead ? R_OK : R_OK | W_OK;
  if (::faccessat(start.folder, start.name, wanted, AT_EACCESS) != 0) {
    error = errno;
    return nullptr;
  }
  // O_NONBLOCK so that a FIFO put in its place meanwhile never waits for a writer; the open file
  // must be the regular file looked at, or it is closed again unread.
  const int fd =
      openDescriptorAt(start, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, error, interrupt_);
  if (fd < 0) {
    if (error == EISDIR || error == ENXIO) error = ENOENT;
    return nullptr;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    error = errno;
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    ::close(fd);
    error = ENOENT;
    return nullptr;
  }
  error = kFileOk;
  // The look once open gave the size: the count of a directory file's entries takes it from
  // there, with no second look.
  return std::make_unique<PosixFile>(fd, interrupt_, static_cast<std::int64_t>(opened.st_size),
                                     FileIdentity{static_cast<std::uint64_t>(opened.st_dev),
                                                  static_cast<std::uint64_t>(opened.st_ino)});
}

std::size_t MachineFileSystem::recordFilesToKeep() {
  if (!toKeep_) toKeep_ = raiseDescriptorLimitForKeeping();
  return *toKeep_;
}

std::unique_ptr<File> MachineFileSystem::reuseRecordFile(const std::string& name,
                                                         std::unique_ptr<File>& kept) {
  auto* file = dynamic_cast<PosixFile*>(kept.get());
  if (file == nullptr) return nullptr;
  std::string joined;
  const std::string& path = locatedIn(base_, name, joined);
  const CallStart start = startOf(path);
  // One look: the name must still reach the very file kept open (a regular file, then).
  struct stat named {};
  if (::fstatat(start.folder, start.name, &named, 0) != 0 || !S_ISREG(named.st_mode) ||
      FileIdentity{static_cast<std::uint64_t>(named.st_dev),
                   static_cast<std::uint64_t>(named.st_ino)} != file->identity()) {
    return nullptr;
  }
  file->remeasured(static_cast<std::int64_t>(named.st_size));
  return std::move(kept);
}

std::unique_ptr<File> MachineFileSystem::openTextFile(const std::string& name, int& error) {
  const std::string path = located(name);
  // Blocking, so that a pipe the user names is read as it is written.
  const int fd = openDescriptor(path, O_RDONLY | O_NOCTTY | O_CLOEXEC, error, interrupt_);
  if (fd < 0) return nullptr;
  mode_t mode = 0;
  if (!descriptorMode(fd, mode, error)) {
    ::close(fd);
    return nullptr;
  }
  if (S_ISDIR(mode)) {
    ::close(fd);
    error = EISDIR;
    return nullptr;
  }
  error = kFileOk;
  return std::make_unique<PosixFile>(fd, interrupt_);
}

std::unique_ptr<File> MachineFileSystem::createTextFile(const std::string& name, int& error) {
  if (openListFile_ == nullptr) {
    error = ENOSYS;
    return nullptr;
  }
  return openListFile_(located(name), error, interrupt_);
}

std::optional<FileIdentity> MachineFileSystem::identify(const std::string& path) {
  std::string joined;
  const std::string& name = locatedIn(base_, path, joined);
  const CallStart start = startOf(name);
  struct stat st {};
  if (::fstatat(start.folder, start.name, &st, 0) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileStatus> MachineFileSystem::status(const std::string& path) {
  std::string joined;
  const std::string& name = locatedIn(base_, path, joined);
  const CallStart start = startOf(name);
  struct stat st {};
  if (::fstatat(start.folder, start.name, &st, 0) != 0) return std::nullopt;
  FileStatus status;
  status.identity = identityOf(st);
  status.isFolder = S_ISDIR(st.st_mode);
  status.modified = nanosecondsOf(st.st_mtim);
  status.changed = nanosecondsOf(st.st_ctim);
  status.changedLately = changedLately(status.modified, status.changed);
  return status;
}

std::optional<FileIdentity> identifyKeepingStream(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISCHR(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool MachineFileSystem::exists(const std::string& path) {
  std::string joined;
  const std::string& name = locatedIn(base_, path, joined);
  const CallStart start = startOf(name);
  struct stat st {};
  return ::fstatat(start.folder, start.name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<std::vector<std::string>> MachineFileSystem::listDirectory(const std::string& path,
                                                                         int& error) {
  DIR* dir = ::opendir(located(path).c_str());
  if (dir == nullptr) {
    error = errno;
    return std::nullopt;
  }
  std::vector<std::string> names;
  bool plain = true;  // nothing but regular files and folders, by the listing's entry kinds
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    plain = plain && (entry->d_type == DT_REG || entry->d_type == DT_DIR);
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int readError = errno;
  if (readError == 0 && plain && plainListings_ != nullptr) notePlainListing(::dirfd(dir));
  ::closedir(dir);
  if (readError != 0) {
    error = readError;
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());  // std::string orders by unsigned byte value
  error = kFileOk;
  return names;
}

void MachineFileSystem::notePlainListing(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  const std::int64_t modified = nanosecondsOf(st.st_mtim);
  const std::int64_t changed = nanosecondsOf(st.st_ctim);
  // Only times that any later change would move: not those of a folder changed in the last two
  // seconds (file systems stamp changes at a coarse tick).
  if (changedLately(modified, changed)) return;
  plainListings_->note(identityOf(st), modified, changed);
}

int MachineFileSystem::checkAccess(const std::string& path, AccessWanted wanted) {
  const int mode = wanted == AccessWanted::kRead ? R_OK : W_OK;
  std::string joined;
  const std::string& name = locatedIn(base_, path, joined);
  const CallStart start = startOf(name);
  return ::faccessat(start.folder, start.name, mode, AT_EACCESS) == 0 ? kFileOk : errno;
}

}  // namespace veldir
