#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/file_result.h"
#include "platform/posix_file.h"
#include "replacement/history_file.h"
#include "replacement/list_file_posix.h"
#include "replacement/list_file_replacement.h"
#include "replacement/temporary_list_name.h"

namespace veldir {

namespace {

/// The name of the new history's temporary file while it exists, empty while there is none: a
/// signal handler can reach nothing but globals. Written only with every signal blocked.
char unfinishedHistory[PATH_MAX + 1] = {};

/// The name the history's name reaches once the links at its end are followed, as the list
/// file's are; the name itself where they may not be (its open then says why).
std::string targetOf(const std::string& path) {
  int error = 0;
  return followListFileLinks("", path, error).value_or(path);
}

/// A lock on the history's folder, held until the run ends (the descriptor's close lets it go,
/// a killed run's too): a lock on the history itself would be lost to the rename that replaces
/// it. None where the folder may not be opened or the file system cannot lock.
class FolderTurn : public HistoryTurn {
 public:
  explicit FolderTurn(int fd) : fd_(fd) {}
  ~FolderTurn() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;

 private:
  int fd_;
};

/// The new history beside the old one, renamed over it at the close.
class ReplacingHistory : public NewHistoryFile {
 public:
  ReplacingHistory(int fd, std::string target, const Interrupt& interrupt)
      : fd_(fd), file_(adoptDescriptor(fd, interrupt)), target_(std::move(target)) {}
  ~ReplacingHistory() override { discard(); }
  ReplacingHistory(const ReplacingHistory&) = delete;
  ReplacingHistory& operator=(const ReplacingHistory&) = delete;

  std::int64_t readAt(std::uint64_t, void*, std::size_t) override { return -EBADF; }
  std::int64_t read(void*, std::size_t) override { return -EBADF; }
  int write(const void* data, std::size_t size) override {
    return file_ ? file_->write(data, size) : EBADF;
  }
  std::int64_t size() override { return file_ ? file_->size() : -EBADF; }
  int sync() override { return file_ ? syncToDisk(fd_) : EBADF; }

  int close() override {
    if (!file_) return kFileOk;
    // Renamed with every signal held, so that a handler finds the temporary name or nothing;
    // the interrupt is not asked: this comes once the new list is in place, and the history
    // goes with it.
    int result = kFileOk;
    {
      SignalsHeld held;
      if (::rename(unfinishedHistory, target_.c_str()) != 0) {
        result = errno;
        ::unlink(unfinishedHistory);
      }
      unfinishedHistory[0] = 0;
    }
    if (result == kFileOk) result = syncFolderOf(target_, fd_);
    const int closed = file_->close();
    file_.reset();
    return result != kFileOk ? result : closed;
  }

  void discard() override {
    if (!file_) return;
    file_.reset();
    SignalsHeld held;
    if (unfinishedHistory[0] != 0) ::unlink(unfinishedHistory);
    unfinishedHistory[0] = 0;
  }

 private:
  int fd_;                      // owned by file_
  std::unique_ptr<File> file_;  // null once closed or discarded
  std::string target_;
};

/// Creates the temporary file beside target, its name kept in unfinishedHistory; -1 with error
/// set when it cannot be made.
int createTemporaryHistory(const std::string& target, int& error) {
  static unsigned counter = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long unique =
        (static_cast<unsigned long>(now.tv_nsec) << 16) | (++counter & 0xffffu);
    // The list file's form of name, so that a killed run's is swept as a killed list's is.
    const std::string name = folderOf(target) + "/" + temporaryListLeaf(static_cast<std::uint64_t>(::getpid()), unique);
    if (name.size() >= sizeof unfinishedHistory) {
      error = ENAMETOOLONG;
      return -1;
    }
    SignalsHeld held;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      std::memcpy(unfinishedHistory, name.c_str(), name.size() + 1);
      return fd;
    }
    if (errno != EEXIST) {
      error = errno;
      return -1;
    }
  }
  error = EEXIST;
  return -1;
}

}  // namespace

void removeUnfinishedHistoryFile() noexcept {
  if (unfinishedHistory[0] == 0) return;
  const int saved = errno;
  ::unlink(unfinishedHistory);
  unfinishedHistory[0] = 0;
  errno = saved;
}

std::unique_ptr<HistoryTurn> takeHistoryTurnAt(const std::string& path, int& error,
                                               const Interrupt& interrupt) {
  error = kFileOk;
  const std::string target = targetOf(path);
  const int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::make_unique<HistoryTurn>();  // its open says what is wrong
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR && !interrupt.requested()) continue;
    error = errno;
    ::close(fd);
    if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP) {
      error = kFileOk;
      return std::make_unique<HistoryTurn>();
    }
    return nullptr;
  }
  // Killed runs' temporary files go, as they go from a list file's folder.
  if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0) removeStaleTemporaryLists(folderOf(target));
  return std::make_unique<FolderTurn>(fd);
}

OpenedHistory openHistoryFileAt(const std::string& path, const Interrupt& interrupt) {
  const std::string target = targetOf(path);
  OpenedHistory opened;
  struct stat st {};
  // Looked at before it is opened: a device's open may do something.
  if (::stat(target.c_str(), &st) != 0) {
    opened.error = errno;
    opened.result = errno == ENOENT ? HistoryOpen::kMissing : HistoryOpen::kFailed;
    return opened;
  }
  if (S_ISDIR(st.st_mode)) {
    opened.result = HistoryOpen::kFolder;
    return opened;
  }
  if (!S_ISREG(st.st_mode)) {
    opened.result = HistoryOpen::kNotRegular;
    return opened;
  }
  // O_NONBLOCK: a FIFO put there meanwhile never waits for a writer, and is told by fstat.
  int error = 0;
  const int fd =
      openDescriptor(target, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, error, interrupt);
  if (fd < 0) {
    opened.error = error;
    opened.result = error == ENOENT ? HistoryOpen::kMissing : HistoryOpen::kFailed;
    return opened;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    opened.result = S_ISDIR(st.st_mode) ? HistoryOpen::kFolder : HistoryOpen::kNotRegular;
    return opened;
  }
  opened.result = HistoryOpen::kOpened;
  opened.file = adoptDescriptor(fd, interrupt);
  return opened;
}

std::unique_ptr<NewHistoryFile> createHistoryFileAt(const std::string& path, int& error,
                                                    const Interrupt& interrupt) {
  const std::string target = targetOf(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const int fd = createTemporaryHistory(target, error);
  if (fd < 0) return nullptr;
  if (exists) takeOverAttributes(fd, target, old);
  error = kFileOk;
  return std::make_unique<ReplacingHistory>(fd, target, interrupt);
}

}  // namespace veldir
