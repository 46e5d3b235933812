#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "console/file_result.h"
#include "console/list_file_cleanup.h"
#include "console/list_file_replacement.h"
#include "console/posix_file.h"

namespace veldir {

namespace {

/// The name of the temporary list file while it exists, empty while there is none: a signal
/// handler can reach nothing but globals. Written only with every signal blocked.
char unfinishedName[PATH_MAX + 1] = {};

/// Blocks every signal for its lifetime, so that the temporary file and its name in
/// unfinishedName come and go together as far as a signal handler can see.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

/// The folder part of a name ("." for a bare name), with no separator at its end but for "/".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

/// The name that path reaches once every symbolic link at its end is followed (relative links
/// from the link's own folder); none when there are too many links or one cannot be read.
std::optional<std::string> followLinks(std::string path) {
  constexpr int kMostLinks = 40;  // as the system's own limit before ELOOP
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
    const std::string next(target, static_cast<std::size_t>(n));
    path = next.front() == '/' ? next : folderOf(path) + "/" + next;
  }
  return std::nullopt;
}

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
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "/.veldir-%ld-%lx%x.tmp", static_cast<long>(::getpid()),
                static_cast<unsigned long>(now.tv_nsec), ++counter + attempt);
  return folderOf(target) + suffix;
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
      : file_(adoptDescriptor(fd, interrupt)), target_(std::move(target)) {}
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
    // Written out and closed, then renamed over the old list: a run that stops before this
    // point leaves the old list as it was. No fsync: it would double the time of a large run
    // (the disk's write time, 0.4 s for a 70 MB list), for a crash in the moments after a run.
    int result = file_->close();
    file_.reset();
    if (result != kFileOk) {
      removeTemporaryFile();
      return result;
    }
    SignalsHeld held;
    if (::rename(unfinishedName, target_.c_str()) != 0) {
      result = errno;
      ::unlink(unfinishedName);
    }
    unfinishedName[0] = 0;
    return result;
  }

  bool replacesAtClose() const override { return true; }

  void discard() override {
    if (!file_) return;
    file_.reset();
    removeTemporaryFile();
  }

 private:
  std::unique_ptr<File> file_;  // null once closed or discarded
  std::string target_;
};

/// Gives the new file the mode of the one it replaces and, where the system allows it, its owner
/// and group (or at least its group); the owner first, since a change of owner may clear mode bits.
void takeOverOwnership(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)::fchmod(fd, old.st_mode & 07777);
}

/// The list file opened where it stands, created or truncated (a FIFO, a device, a file with
/// other links, or a name no temporary file can stand beside).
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
  // A name that ends in "/" can only be a folder: it fails to open as it always has.
  if (path.empty() || path.back() == '/' || unfinishedName[0] != 0)
    return openInPlace(path, error, interrupt);
  const std::optional<std::string> target = followLinks(path);
  if (!target) return openInPlace(path, error, interrupt);
  struct stat old {};
  const bool exists = ::lstat(target->c_str(), &old) == 0;
  if (exists ? !mayReplace(*target, old) : errno != ENOENT)
    return openInPlace(path, error, interrupt);
  const int fd = createTemporaryFile(*target);
  // No temporary file beside it (a folder that may not be written to, say): the list is
  // written in place, and a folder that is missing fails there as it always has.
  if (fd < 0) return openInPlace(path, error, interrupt);
  if (exists) takeOverOwnership(fd, old);
  error = kFileOk;
  return std::make_unique<ReplacementFile>(fd, *target, interrupt);
}

}  // namespace veldir
