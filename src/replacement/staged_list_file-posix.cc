#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_result.h"
#include "platform/list_file_commit.h"
#include "platform/posix_file.h"
#include "replacement/list_file_posix.h"

namespace veldir {

namespace {

/// A file with no name in folder for the list to be written to first: O_TMPFILE, or, where the
/// file system has none, a file created and unlinked at once (signals held in between, so that
/// no handler ends the process while it has a name). -1 with error set when neither can be made.
int unnamedFileIn(const std::string& folder, int& error) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  error = errno;
  if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return -1;
  std::string name = folder + "/veldir-XXXXXX";
  SignalsHeld held;
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) {
    error = errno;
    return -1;
  }
  ::unlink(name.c_str());
  return named;
}

/// The list being written to the staging file, copied over the list file at the close.
class StagedListFile : public File {
 public:
  /// list: the list file open for writing (and reading, where readable), or -1 where it is
  /// created at the close.
  StagedListFile(int staging, int list, bool readable, std::string target,
                 const Interrupt& interrupt)
      : staging_(staging),
        file_(adoptDescriptor(staging, interrupt)),
        list_(list),
        readable_(readable),
        target_(std::move(target)),
        interrupt_(interrupt) {}
  ~StagedListFile() override { discard(); }
  StagedListFile(const StagedListFile&) = delete;
  StagedListFile& operator=(const StagedListFile&) = delete;

  std::int64_t readAt(std::uint64_t, void*, std::size_t) override { return -EBADF; }
  std::int64_t read(void*, std::size_t) override { return -EBADF; }
  int write(const void* data, std::size_t size) override {
    return file_ ? file_->write(data, size) : EBADF;
  }
  std::int64_t size() override { return file_ ? file_->size() : -EBADF; }
  bool replacesAtClose() const override { return true; }

  int close() override {
    if (!file_) return kFileOk;
    const bool missing = list_ < 0;
    int result = kFileOk;
    if (missing) {
      SignalsHeld held;
      result = createList();
    }
    // Runs on one list take turns; the turn is waited for while a signal can still end the run.
    if (result == kFileOk) result = takeTurn();
    bool copied = false;
    if (result == kFileOk) {
      // The commit point: the copy goes through whole as far as a signal can see, and one that
      // comes meanwhile either ends the run with the old list (the interrupt, asked first; a
      // copy that fails, put back) or, delivered once the new list is in place, is only noted.
      SignalsHeld held;
      if (interrupt_.requested()) {
        dropCreatedList();
      } else {
        result = copyListOver(staging_, list_, readable_);
        copied = result == kFileOk;
        if (copied) markListFileInPlace();
        // A list this run made and could not fill is taken away again: there was none before.
        if (!copied) dropCreatedList();
      }
    } else {
      dropCreatedList();
    }
    if (result == kFileOk && !copied) {
      discard();
      interrupt_.check();
    }
    if (result == kFileOk && missing) result = syncFolderOf(target_, list_);
    const int closed = closeList();
    const int stagingClosed = file_->close();
    file_.reset();
    if (result == kFileOk) result = closed != kFileOk ? closed : stagingClosed;
    return result;
  }

  void discard() override {
    if (!file_) return;
    file_.reset();
    dropCreatedList();
    closeList();
  }

 private:
  /// Creates the list file that was missing at the start (a regular file made there meanwhile
  /// is written over, as the list would have been; never a link or a FIFO).
  int createList() {
    list_ = ::open(target_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (list_ >= 0) {
      createdHere_ = true;
      readable_ = true;
      return kFileOk;
    }
    if (errno != EEXIST) return errno;
    list_ = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (list_ < 0) return errno;
    struct stat st {};
    if (::fstat(list_, &st) != 0 || !S_ISREG(st.st_mode)) return EEXIST;
    return kFileOk;
  }

  /// Waits until no other run copies over this list (an exclusive lock on it, held until it
  /// is closed). A signal ends the wait as it would end the run; the interrupt, seen here,
  /// ends it too.
  int takeTurn() {
    while (::flock(list_, LOCK_EX) != 0) {
      if (errno != EINTR) return errno == ENOLCK || errno == EINVAL ? kFileOk : errno;
      if (interrupt_.requested()) return kFileOk;  // the copy then sees it and does not begin
    }
    return kFileOk;
  }

  /// Removes the list this run made at the close, when it made one; an old list stays.
  void dropCreatedList() {
    if (!createdHere_) return;
    ::unlink(target_.c_str());
    createdHere_ = false;
  }

  int closeList() {
    if (list_ < 0) return kFileOk;
    const int result = ::close(list_) == 0 || errno == EINTR ? kFileOk : errno;
    list_ = -1;
    return result;
  }

  int staging_;
  std::unique_ptr<File> file_;  // owns staging_; null once closed or discarded
  int list_;
  bool readable_;
  bool createdHere_ = false;
  std::string target_;
  const Interrupt& interrupt_;
};

}  // namespace

int unnamedStagingFile(int& error) {
  const char* chosen = std::getenv("TMPDIR");
  if (chosen != nullptr && *chosen != 0) {
    const int fd = unnamedFileIn(chosen, error);
    if (fd >= 0) return fd;
  }
  return unnamedFileIn("/tmp", error);
}

int syncToDisk(int fd) {
  return ::fsync(fd) == 0 || errno == EINVAL ? kFileOk : errno;
}

int syncFolderOf(const std::string& target, int file) {
  const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return ::syncfs(file) == 0 ? kFileOk : errno;
  const int result = syncToDisk(folder);
  ::close(folder);
  return result;
}

std::unique_ptr<File> openStagedListFile(const std::string& target, const struct stat* old,
                                         int& error, const Interrupt& interrupt) {
  int list = -1;
  bool readable = false;
  if (old != nullptr) {
    // Not truncated: the old list stays as it is until the copy at the close. O_NONBLOCK so
    // that a FIFO put in its place meanwhile cannot hold the run; it must be the file looked at.
    // Read too where it may be, so that the copy can compare it and keep what it overwrites.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    list = openDescriptor(target, O_RDWR | kFlags, error, interrupt);
    readable = list >= 0;
    if (list < 0 && error == EACCES) {
      list = openDescriptor(target, O_WRONLY | kFlags, error, interrupt);
    }
    if (list < 0) return nullptr;
    struct stat st {};
    if (::fstat(list, &st) != 0 || st.st_dev != old->st_dev || st.st_ino != old->st_ino) {
      ::close(list);
      error = EAGAIN;
      return nullptr;
    }
  } else {
    // A missing list is created at the close; whether it may be is asked now, as creating it
    // would ask.
    struct stat folder {};
    if (::stat(folderOf(target).c_str(), &folder) != 0) {
      error = errno;
      return nullptr;
    }
    if (!S_ISDIR(folder.st_mode)) {
      error = ENOTDIR;
      return nullptr;
    }
    if (::faccessat(AT_FDCWD, folderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      error = errno;
      return nullptr;
    }
  }
  const int staging = unnamedStagingFile(error);
  if (staging < 0) {
    if (list >= 0) ::close(list);
    return nullptr;
  }
  error = kFileOk;
  return std::make_unique<StagedListFile>(staging, list, readable, target, interrupt);
}

}  // namespace veldir
