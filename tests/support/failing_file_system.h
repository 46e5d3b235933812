#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/history_file.h"

namespace veldir {

/// The kinds of operation FailingFileSystem counts: on its files, their opens, and folder
/// listings (kList). kAny stands for all of them together.
enum class FileOperation { kOpen, kReadAt, kRead, kWrite, kSize, kClose, kList, kAny };

/// One operation FailingFileSystem counted: its kind and the name its file was opened under (or
/// the folder listed).
struct CountedOperation {
  FileOperation kind = FileOperation::kAny;
  std::string path;
};

/// A file system that passes every call to another one, counts the opens (of any of the three
/// kinds), the operations on the files it opened and the folder listings, and can make the nth
/// operation of one kind,
/// or of any kind, fail with a chosen code. A failed operation does not reach the file system
/// underneath (a failed close closes, or discards, the file all the same). Failure-injection runs
/// count the operations of a clean run first, then fail each in turn. It must outlive the files it
/// opens.
class FailingFileSystem : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& inner) : inner_(inner) {}

  /// Makes the nth operation of kind (counted from 1, since this file system was made) fail
  /// with code; the operations before and after it are passed through.
  void failAt(FileOperation kind, std::int64_t nth, int code);
  /// How many operations of kind have been made, the failed one included.
  std::int64_t count(FileOperation kind) const;
  /// Makes the files it opens ask their writers for writes of bytes each (0: what the files
  /// underneath ask), so that a small board's list is written in many writes.
  void writeInChunksOf(std::size_t bytes) { writeChunkBytes_ = bytes; }
  std::size_t writeChunkBytes() const { return writeChunkBytes_; }
  /// True once the chosen operation has failed.
  bool failed() const { return failed_; }
  /// The name the failed operation's file was opened under (or the name of a failed open).
  const std::string& failedPath() const { return failedPath_; }
  /// Every operation counted so far, in order: the kAny count of operations()[i] is i + 1.
  const std::vector<CountedOperation>& operations() const { return operations_; }

  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override;
  std::unique_ptr<File> openTextFile(const std::string& path, int& error) override;
  std::unique_ptr<File> createTextFile(const std::string& path, int& error) override;
  std::optional<FileIdentity> identify(const std::string& path) override {
    return inner_.identify(path);
  }
  std::optional<FileStatus> status(const std::string& path) override { return inner_.status(path); }
  bool exists(const std::string& path) override { return inner_.exists(path); }
  using FileSystem::listDirectory;
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override;
  int checkAccess(const std::string& path, AccessWanted wanted) override {
    return inner_.checkAccess(path, wanted);
  }
  /// The history: its turn passed through; its opens and the operations on its files counted
  /// as any file's (the new one's flush to the disk as a write).
  std::unique_ptr<HistoryTurn> takeHistoryTurn(const std::string& path, int& error) override {
    return inner_.takeHistoryTurn(path, error);
  }
  OpenedHistory openHistoryFile(const std::string& path) override;
  std::unique_ptr<NewHistoryFile> createHistoryFile(const std::string& path, int& error) override;

  /// Counts an operation of kind (the files it opened call it) on the file opened under path;
  /// returns the code it is to fail with, or 0 to pass it through.
  int next(FileOperation kind, const std::string& path = "");

 private:
  /// Counts an open and fails it, or makes it with make and wraps the file it gives.
  template <typename Open>
  std::unique_ptr<File> open(const std::string& path, int& error, Open&& make);

  FileSystem& inner_;
  std::array<std::int64_t, 8> counts_{};
  FileOperation failKind_ = FileOperation::kAny;
  std::int64_t failNth_ = 0;
  int failCode_ = 0;
  bool failed_ = false;
  std::string failedPath_;
  std::vector<CountedOperation> operations_;
  std::size_t writeChunkBytes_ = 0;
};

}  // namespace veldir
