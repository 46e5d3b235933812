#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/file_result.h"
#include "platform/list_file_commit.h"
#include "platform/posix_file.h"
#include "replacement/list_file_posix.h"
#include "replacement/list_file_replacement.h"
#include "replacement/temporary_list_name.h"

namespace veldir {

namespace {

/// The name of the temporary list file while it exists, empty while there is none: a signal
/// handler can reach nothing but globals. Written only with every signal blocked.
char unfinishedName[PATH_MAX + 1] = {};

/// The folder a list file stands in, open to be asked of (-1 where it may not be opened for
/// reading). Held only while the list file is opened, so that a run needs no more
/// descriptors than it did.
class ListFolder {
 public:
  explicit ListFolder(const std::string& target)
      : fd_(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~ListFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  ListFolder(const ListFolder&) = delete;
  ListFolder& operator=(const ListFolder&) = delete;

  /// True when the folder only takes new entries (chattr +a): a rename out of it, or an unlink
  /// in it, fails.
  bool onlyTakesAppends() const {
    int flags = 0;
    return fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  }
  /// True when the effective user may make and remove entries in it.
  bool mayBeWritten() const {
    return fd_ >= 0 && ::faccessat(fd_, ".", W_OK | X_OK, AT_EACCESS) == 0;
  }

 private:
  int fd_;
};

/// True when a file that exists may be replaced by renaming a new one over it: a regular file
/// with no other link, that the effective user may write (as an open for writing would ask),
/// on the device of its folder (not a file mounted there), and not kept from being replaced by
/// a sticky folder it does not own.
bool mayReplace(const std::string& target, const struct stat& file) {
  if (!S_ISREG(file.st_mode) || file.st_nlink != 1) return false;
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  struct stat folder {};
  if (::stat(folderOf(target).c_str(), &folder) != 0 || folder.st_dev != file.st_dev) return false;
  const uid_t user = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && user != file.st_uid &&
      user != folder.st_uid) {
    return false;
  }
  return true;
}

/// A name for the temporary file beside target, one not tried before in this process.
std::string temporaryName(const std::string& target, unsigned attempt) {
  static unsigned counter = 0;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const unsigned long unique =
      (static_cast<unsigned long>(now.tv_nsec) << 16) | ((++counter + attempt) & 0xffffu);
  return folderOf(target) + "/" +
         temporaryListLeaf(static_cast<std::uint64_t>(::getpid()), unique);
}

/// Creates the temporary file beside target, its name kept in unfinishedName; -1 when it cannot
/// be made (the name too long for the buffer included).
int createTemporaryFile(const std::string& target) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporaryName(target, attempt);
    if (name.size() >= sizeof unfinishedName) return -1;
    SignalsHeld held;
    // Mode 0666 as for any new file: the umask and the folder's default permissions apply.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      std::memcpy(unfinishedName, name.c_str(), name.size() + 1);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

/// Removes the temporary file and forgets its name.
void removeTemporaryFile() {
  SignalsHeld held;
  if (unfinishedName[0] != 0) ::unlink(unfinishedName);
  unfinishedName[0] = 0;
}

/// The list being written to the temporary file, renamed over the target at the close.
class ReplacementFile : public File {
 public:
  ReplacementFile(int fd, std::string target, const Interrupt& interrupt)
      : fd_(fd),
        file_(adoptDescriptor(fd, interrupt)),
        target_(std::move(target)),
        interrupt_(interrupt) {}
  ~ReplacementFile() override { discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    return file_ ? file_->readAt(offset, buffer, size) : -EBADF;
  }
  std::int64_t read(void* buffer, std::size_t size) override {
    return file_ ? file_->read(buffer, size) : -EBADF;
  }
  int write(const void* data, std::size_t size) override {
    return file_ ? file_->write(data, size) : EBADF;
  }
  std::int64_t size() override { return file_ ? file_->size() : -EBADF; }

  int close() override {
    if (!file_) return kFileOk;
    // On the disk, then renamed over the old list, then the folder on the disk: a run that
    // stops before the rename leaves the old list as it was, and one that ends 0 has the new
    // list on the disk whatever order the file system writes in.
    int result = syncToDisk(fd_);
    if (result != kFileOk) {
      discard();
      return result;
    }
    // The commit point: signals held from the rename's start until the new list is in place,
    // so that one that comes meanwhile either ends the run with the old list (the interrupt,
    // asked first) or, delivered once it is in place, is only noted (list_file_commit.h).
    bool interrupted = false;
    {
      SignalsHeld held;
      interrupted = interrupt_.requested();
      if (interrupted || ::rename(unfinishedName, target_.c_str()) != 0) {
        result = errno;
        ::unlink(unfinishedName);
      } else {
        markListFileInPlace();
      }
      unfinishedName[0] = 0;
    }
    if (interrupted) {
      file_.reset();
      interrupt_.check();
    }
    if (result == kFileOk) result = syncFolderOf(target_, fd_);
    const int closed = file_->close();
    file_.reset();
    return result != kFileOk ? result : closed;
  }

  bool replacesAtClose() const override { return true; }

  void discard() override {
    if (!file_) return;
    file_.reset();
    removeTemporaryFile();
  }

 private:
  int fd_;                      // owned by file_
  std::unique_ptr<File> file_;  // null once closed or discarded
  std::string target_;
  const Interrupt& interrupt_;
};

/// A list file that is not a regular file (a FIFO, a device), opened as it is and written as a
/// stream; a folder fails to open as one.
std::unique_ptr<File> openStream(const std::string& target, int& error,
                                 const Interrupt& interrupt) {
  const int fd =
      openDescriptor(target, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, error, interrupt);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Made a regular file meanwhile: it would be written over without being cut to length.
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    ::close(fd);
    error = EAGAIN;
    return nullptr;
  }
  error = kFileOk;
  return adoptDescriptor(fd, interrupt);
}

/// The list file opened where it stands, created or truncated: a name that ends in "/" (it can
/// only be a folder, and fails to open as it always has), or a link for the system to follow.
std::unique_ptr<File> openInPlace(const std::string& path, int& error, const Interrupt& interrupt) {
  const int fd =
      openDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, error, interrupt);
  if (fd < 0) return nullptr;
  error = kFileOk;
  return adoptDescriptor(fd, interrupt);
}

}  // namespace

void removeUnfinishedListFile() noexcept {
  if (unfinishedName[0] == 0) return;
  const int saved = errno;
  ::unlink(unfinishedName);
  unfinishedName[0] = 0;
  errno = saved;
}

std::unique_ptr<File> openListFileForWriting(const std::string& path, int& error,
                                             const Interrupt& interrupt) {
  startListFileCommit();
  if (path.empty() || path.back() == '/') return openInPlace(path, error, interrupt);
  const std::optional<std::string> target = followListFileLinks("", path, error);
  if (!target) return nullptr;
  struct stat old {};
  const bool exists = ::lstat(target->c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    error = errno;
    return nullptr;
  }
  // A link here is one of /proc whose text says nothing of where it leads (a pipe's), for the
  // system to follow; any other was made after the links were followed.
  if (exists && S_ISLNK(old.st_mode)) {
    if (isProcessLink(*target)) return openInPlace(*target, error, interrupt);
    error = EAGAIN;
    return nullptr;
  }
  if (exists && !S_ISREG(old.st_mode)) return openStream(*target, error, interrupt);
  bool appendsOnly = false;
  {
    const ListFolder folder(*target);
    if (folder.mayBeWritten()) removeStaleTemporaryLists(folderOf(*target));
    appendsOnly = folder.onlyTakesAppends();
  }
  // Beside the old list, to be renamed over it; where that cannot be (other links, a folder
  // that may not be written or only takes appends, no room for the temporary name, a second
  // list of this process), written elsewhere and copied over it at the close.
  if (unfinishedName[0] == 0 && !appendsOnly && (!exists || mayReplace(*target, old))) {
    const int fd = createTemporaryFile(*target);
    if (fd >= 0) {
      if (exists) takeOverAttributes(fd, *target, old);
      error = kFileOk;
      return std::make_unique<ReplacementFile>(fd, *target, interrupt);
    }
  }
  return openStagedListFile(*target, exists ? &old : nullptr, error, interrupt);
}

}  // namespace veldir
