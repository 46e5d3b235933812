#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/interrupt.h"

namespace veldir {

/// The machine's own files on Windows (file_system-win32.cc). Names are UTF-8, "/" and "\" both
/// separators; relative names are taken from the base folder (the current directory when it is
/// empty). Files are opened sharing read, write and delete, since the board may be running.
class WindowsFileSystem : public FileSystem {
 public:
  /// Files whose reads no interrupt ends.
  explicit WindowsFileSystem(std::string baseFolder = {})
      : WindowsFileSystem(ownInterrupt_, std::move(baseFolder)) {}
  /// Files whose stream reads end the run when interrupt is requested.
  explicit WindowsFileSystem(const Interrupt& interrupt, std::string baseFolder = {})
      : base_(std::move(baseFolder)), interrupt_(interrupt) {}
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override;
  std::unique_ptr<File> openTextFile(const std::string& path, int& error) override;
  std::unique_ptr<File> createTextFile(const std::string& path, int& error) override;
  std::optional<FileIdentity> identify(const std::string& path) override;
  std::optional<FileStatus> status(const std::string& path) override;
  bool exists(const std::string& path) override;
  using FileSystem::listDirectory;
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override;
  int checkAccess(const std::string& path, AccessWanted wanted) override;

 private:
  /// The name the system is given for path: path itself when it is absolute or there is no base.
  std::string located(const std::string& path) const;

  ManualInterrupt ownInterrupt_;
  std::string base_;
  const Interrupt& interrupt_;
};

}  // namespace veldir
