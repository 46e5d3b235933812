#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "replacement/list_file_probe.h"

namespace veldir::testing {

/// The list file guard's questions answered as a board in memory has it (MemoryFileSystem, or
/// any file system a test wraps): there are no links, so the list file is written under its own
/// name; a file's number of names is not told; no folder is taken for plain, so every name is
/// looked at. A list file is never put in place only where the test says so (neverInPlace).
class MemoryListFileProbe : public ListFileProbe {
 public:
  explicit MemoryListFileProbe(FileSystem& files) : files_(files) {}

  /// Makes listFileNeverPutInPlace true for target.
  void neverInPlace(const std::string& target) { neverInPlace_.insert(target); }

  std::optional<std::string> listFileTarget(const std::string& path, int& error) override {
    error = 0;
    return path;
  }
  bool listFileNeverPutInPlace(const std::string& target) override {
    return neverInPlace_.count(target) != 0;
  }
  std::optional<LinkedFile> linkedFile(const std::string& path) override {
    const std::optional<FileIdentity> identity = files_.identify(path);
    if (!identity) return std::nullopt;
    return LinkedFile{*identity, 0};
  }
  std::optional<FileIdentity> plainFolder(const std::string&) override { return std::nullopt; }

 private:
  FileSystem& files_;
  std::set<std::string> neverInPlace_;
};

}  // namespace veldir::testing
