#pragma once

// The rights of a board's files for the whole-run fuzz target: the file system in memory grants
// every right, so this one, passing every call on to it, takes away those the input's settings
// deny (a file that may not be read, or may not be written), as the machine's files would: its
// access check says EACCES, and an open that needs the right fails with EACCES (a record file
// needs what recordFileRights asks, read alone under VELDIR_READ_ONLY; a prefile reading; the
// list file writing).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"
#include "platform/file_system.h"
#include "platform/history_file.h"

namespace veldir::fuzzing {

/// A name as the file system in memory keys it: its components joined by "/", "." left out,
/// ".." taking one back; none for a name that climbs above the root.
inline std::optional<std::string> memoryKeyOf(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string key;
  for (const std::string_view part : parts) {
    if (!key.empty()) key += '/';
    key += part;
  }
  return key;
}

/// The rights taken away from one file.
struct DeniedRights {
  bool read = false;
  bool write = false;
};

class RightsFileSystem : public FileSystem {
 public:
  /// denied: by the key of each file (memoryKeyOf), the rights it lacks.
  RightsFileSystem(FileSystem& inner, std::map<std::string, DeniedRights> denied)
      : inner_(inner), denied_(std::move(denied)) {}

  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    const DeniedRights rights = deniedOf(path);
    if (rights.read || (rights.write && recordFileRights() == RecordFileRights::kReadAndWrite)) {
      error = EACCES;
      return nullptr;
    }
    return inner_.openRecordFile(path, error);
  }
  std::unique_ptr<File> openTextFile(const std::string& path, int& error) override {
    if (deniedOf(path).read) {
      error = EACCES;
      return nullptr;
    }
    return inner_.openTextFile(path, error);
  }
  std::unique_ptr<File> createTextFile(const std::string& path, int& error) override {
    if (deniedOf(path).write) {
      error = EACCES;
      return nullptr;
    }
    return inner_.createTextFile(path, error);
  }
  std::optional<FileIdentity> identify(const std::string& path) override {
    return inner_.identify(path);
  }
  std::optional<FileStatus> status(const std::string& path) override { return inner_.status(path); }
  bool exists(const std::string& path) override { return inner_.exists(path); }
  using FileSystem::listDirectory;
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override {
    return inner_.listDirectory(path, error);
  }
  /// The history: read as the rights allow, as a prefile is; its new one made as the list is.
  std::unique_ptr<HistoryTurn> takeHistoryTurn(const std::string& path, int& error) override {
    return inner_.takeHistoryTurn(path, error);
  }
  OpenedHistory openHistoryFile(const std::string& path) override {
    if (deniedOf(path).read) return {HistoryOpen::kFailed, nullptr, EACCES};
    return inner_.openHistoryFile(path);
  }
  std::unique_ptr<NewHistoryFile> createHistoryFile(const std::string& path, int& error) override {
    if (deniedOf(path).write) {
      error = EACCES;
      return nullptr;
    }
    return inner_.createHistoryFile(path, error);
  }
  int checkAccess(const std::string& path, AccessWanted wanted) override {
    const int inner = inner_.checkAccess(path, wanted);
    if (inner != kFileOk) return inner;
    const DeniedRights rights = deniedOf(path);
    return (wanted == AccessWanted::kRead ? rights.read : rights.write) ? EACCES : kFileOk;
  }

 private:
  DeniedRights deniedOf(const std::string& path) const {
    const std::optional<std::string> key = memoryKeyOf(path);
    if (!key) return {};
    const auto found = denied_.find(*key);
    return found == denied_.end() ? DeniedRights{} : found->second;
  }

  FileSystem& inner_;
  std::map<std::string, DeniedRights> denied_;
};

}  // namespace veldir::fuzzing
