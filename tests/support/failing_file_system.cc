/*
 * Puts one chosen failure into a stream of file operations that otherwise goes to another file
 * system. Opens and folder listings made here, and the counted calls on the wrapped files, first
 * ask next(), which counts and records the operation and answers 0 or an error code. On 0 the call
 * goes on to the object underneath; on a code it returns that error itself. Since the wrappers
 * hold a reference to the file system that made them, one set of counters covers all its files, in
 * the order of the calls.
 */
#include "support/failing_file_system.h"

#include <utility>

namespace veldir {

namespace {

// The enumerators run from 0 (kOpen) to 7 (kAny) and index the eight elements of counts_, so a new
// kind needs a larger array too.
std::size_t slot(FileOperation kind) {
  return static_cast<std::size_t>(kind);
}

/// A file of FailingFileSystem: each operation is counted there, and fails when it says so.
class FailingFile : public File {
 public:
  FailingFile(std::unique_ptr<File> inner, FailingFileSystem& files, std::string path)
      : inner_(std::move(inner)), files_(files), path_(std::move(path)) {}

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    const int code = files_.next(FileOperation::kReadAt, path_);
    // Calls with a 64-bit result report an error as a negative number, while write() and close()
    // return the code itself: code 5 comes back as -5 here and as 5 from write().
    return code != 0 ? -code : inner_->readAt(offset, buffer, size);
  }
  std::int64_t read(void* buffer, std::size_t size) override {
    const int code = files_.next(FileOperation::kRead, path_);
    return code != 0 ? -code : inner_->read(buffer, size);
  }
  int write(const void* data, std::size_t size) override {
    const int code = files_.next(FileOperation::kWrite, path_);
    return code != 0 ? code : inner_->write(data, size);
  }
  std::int64_t size() override {
    const int code = files_.next(FileOperation::kSize, path_);
    return code != 0 ? -code : inner_->size();
  }
  int close() override {
    const int code = files_.next(FileOperation::kClose, path_);
    if (code != 0) {
      // The file is gone all the same, but a list file being replaced does not take the old
      // one's place, as with a close that really failed.
      inner_->discard();
      return code;
    }
    return inner_->close();
  }
  // Passed on without next(), as are replacesAtClose() and discard(), so calling them doesn't
  // shift the number of a later operation.
  std::int64_t sizeAtOpen() const override { return inner_->sizeAtOpen(); }
  bool replacesAtClose() const override { return inner_->replacesAtClose(); }
  void discard() override { inner_->discard(); }
  std::size_t writeChunkBytes() const override {
    // Asked of the file system at each call, so a new writeInChunksOf() value also reaches files
    // already open.
    return files_.writeChunkBytes() > 0 ? files_.writeChunkBytes() : inner_->writeChunkBytes();
  }

 private:
  std::unique_ptr<File> inner_;
  FailingFileSystem& files_;
  std::string path_;
};

/// The new history of FailingFileSystem: its operations counted as any file's, its flush to the
/// disk as a write.
class FailingHistoryFile : public NewHistoryFile {
 public:
  FailingHistoryFile(std::unique_ptr<NewHistoryFile> inner, FailingFileSystem& files,
                     std::string path)
      : inner_(std::move(inner)), files_(files), path_(std::move(path)) {}

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    const int code = files_.next(FileOperation::kReadAt, path_);
    return code != 0 ? -code : inner_->readAt(offset, buffer, size);
  }
  std::int64_t read(void* buffer, std::size_t size) override {
    const int code = files_.next(FileOperation::kRead, path_);
    return code != 0 ? -code : inner_->read(buffer, size);
  }
  int write(const void* data, std::size_t size) override {
    const int code = files_.next(FileOperation::kWrite, path_);
    return code != 0 ? code : inner_->write(data, size);
  }
  std::int64_t size() override {
    const int code = files_.next(FileOperation::kSize, path_);
    return code != 0 ? -code : inner_->size();
  }
  int sync() override {
    // Shares the kWrite counter: after three writes and no others, a sync is write number 4 and
    // failAt(kWrite, 4, code) hits it.
    const int code = files_.next(FileOperation::kWrite, path_);
    return code != 0 ? code : inner_->sync();
  }
  int close() override {
    const int code = files_.next(FileOperation::kClose, path_);
    if (code != 0) {
      inner_->discard();  // the old history stays, as after a rename that failed
      return code;
    }
    return inner_->close();
  }
  void discard() override { inner_->discard(); }

 private:
  std::unique_ptr<NewHistoryFile> inner_;
  FailingFileSystem& files_;
  std::string path_;
};

}  // namespace

OpenedHistory FailingFileSystem::openHistoryFile(const std::string& path) {
  if (const int code = next(FileOperation::kOpen, path); code != 0) {
    return {HistoryOpen::kFailed, nullptr, code};
  }
  OpenedHistory opened = inner_.openHistoryFile(path);
  // A result with no file goes back as the file system underneath gave it, its open already
  // counted.
  if (opened.file) opened.file = std::make_unique<FailingFile>(std::move(opened.file), *this, path);
  return opened;
}

std::unique_ptr<NewHistoryFile> FailingFileSystem::createHistoryFile(const std::string& path,
                                                                     int& error) {
  if (const int code = next(FileOperation::kOpen, path); code != 0) {
    error = code;
    return nullptr;
  }
  std::unique_ptr<NewHistoryFile> file = inner_.createHistoryFile(path, error);
  if (!file) return nullptr;
  return std::make_unique<FailingHistoryFile>(std::move(file), *this, path);
}

// The counters aren't reset, so nth must lie beyond what has been counted: after five reads, nth 3
// never fails, and 6 fails the next read.
void FailingFileSystem::failAt(FileOperation kind, std::int64_t nth, int code) {
  failKind_ = kind;
  failNth_ = nth;
  failCode_ = code;
  failed_ = false;
  failedPath_.clear();
}

std::int64_t FailingFileSystem::count(FileOperation kind) const {
  return counts_[slot(kind)];
}

int FailingFileSystem::next(FileOperation kind, const std::string& path) {
  const std::int64_t ofKind = ++counts_[slot(kind)];
  const std::int64_t ofAny = ++counts_[slot(FileOperation::kAny)];
  // Recorded before the decision to fail, so the failed operation is in the list as well.
  operations_.push_back({kind, path});
  // With failAt(kAny, 3, code), an open, a size and a read give the read ofKind 1 but ofAny 3, so
  // the read fails.
  const std::int64_t reached = failKind_ == FileOperation::kAny ? ofAny : ofKind;
  if (failed_ || failCode_ == 0 || (failKind_ != kind && failKind_ != FileOperation::kAny) ||
      reached != failNth_) {
    return 0;
  }
  failed_ = true;
  failedPath_ = path;
  return failCode_;
}

// When make() gives no file, error keeps what the call underneath stored there, as the callers'
// lambdas pass the same variable on.
template <typename Open>
std::unique_ptr<File> FailingFileSystem::open(const std::string& path, int& error, Open&& make) {
  if (const int code = next(FileOperation::kOpen, path); code != 0) {
    error = code;
    return nullptr;
  }
  std::unique_ptr<File> file = make();
  if (!file) return nullptr;
  return std::make_unique<FailingFile>(std::move(file), *this, path);
}

std::unique_ptr<File> FailingFileSystem::openRecordFile(const std::string& path, int& error) {
  return open(path, error, [&] { return inner_.openRecordFile(path, error); });
}

std::unique_ptr<File> FailingFileSystem::openTextFile(const std::string& path, int& error) {
  return open(path, error, [&] { return inner_.openTextFile(path, error); });
}

std::optional<std::vector<std::string>> FailingFileSystem::listDirectory(const std::string& path,
                                                                         int& error) {
  if (const int code = next(FileOperation::kList, path); code != 0) {
    error = code;
    return std::nullopt;
  }
  return inner_.listDirectory(path, error);
}

std::unique_ptr<File> FailingFileSystem::createTextFile(const std::string& path, int& error) {
  return open(path, error, [&] { return inner_.createTextFile(path, error); });
}

}  // namespace veldir
