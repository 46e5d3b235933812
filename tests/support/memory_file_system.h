#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/history_file.h"
#include "support/memory_file.h"

namespace veldir::testing {

/// A board in memory: the fake beside MachineFileSystem, so that a whole run in-process touches no
/// disk and needs no folder of its own. Files and folders under one root ("a/b", "./a/b" and
/// "/a/b" name the same entry; there are no links), listings in byte order, sizes, and
/// modification and change times that move at every change as a folder's do (an entry made or
/// removed moves its folder's), or that a test sets (setTimes: a folder dated in the future).
/// Counts the opens and listings it is asked for. Failures of single operations are injected by
/// wrapping it in a FailingFileSystem.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();

  /// Makes a file of bytes (replacing one of that name), and the folders on the way.
  void writeFile(std::string_view path, std::string_view bytes);
  /// Makes a folder, and the folders on the way.
  void makeFolder(std::string_view path);
  /// Removes a file or an empty folder; false when there is none or the folder holds entries.
  bool remove(std::string_view path);
  /// Sets the modification and change times of an entry, in nanoseconds of this file system's
  /// clock (now()). Times ahead of that clock read as changed lately (FileStatus::changedLately),
  /// as those of a folder dated in the future do on a real machine; no other times do. False
  /// when there is no such entry.
  bool setTimes(std::string_view path, std::int64_t modified, std::int64_t changed);
  /// The clock of the times: the time of the latest change, moved on by 1 at each change.
  std::int64_t now() const { return now_; }
  /// The bytes of a file; none when the name is not a file.
  std::optional<std::string> readFile(std::string_view path) const;
  /// Every file (path without a leading "./" -> bytes), in byte order of the paths.
  std::map<std::string, std::string> files() const;

  /// How many files were opened, of any of the three kinds, and how many folders listed.
  int opens() const { return opens_; }
  int listings() const { return listings_; }

  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override;
  std::unique_ptr<File> openTextFile(const std::string& path, int& error) override;
  /// The list file takes the place of the file of that name at the close, as a replacement does.
  std::unique_ptr<File> createTextFile(const std::string& path, int& error) override;
  std::optional<FileIdentity> identify(const std::string& path) override;
  std::optional<FileStatus> status(const std::string& path) override;
  bool exists(const std::string& path) override;
  using FileSystem::listDirectory;
  /// Fails with ENOENT for a name that reaches nothing, ENOTDIR for a file.
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override;
  /// Every entry may be read and written: 0, or ENOENT for a name that reaches nothing.
  int checkAccess(const std::string& path, AccessWanted wanted) override;
  /// The history: read as it stands (a folder refused), the new one taking its place at its
  /// close, as the list file does; syncs() counts the new histories' flushes.
  OpenedHistory openHistoryFile(const std::string& path) override;
  std::unique_ptr<NewHistoryFile> createHistoryFile(const std::string& path, int& error) override;
  int syncs() const { return syncs_; }

  /// Puts bytes in place of the file at path (made anew, as a rename over it would); called by
  /// a list file at its close.
  void replaceFile(const std::string& path, std::string bytes);

 private:
  struct Entry {
    bool isFolder = false;
    std::shared_ptr<MemoryFileState> file;  // null for a folder
    std::uint64_t inode = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
  };

  /// The key of path: its components joined by "/", "" for the root; none for a name that
  /// climbs above the root.
  static std::optional<std::string> keyOf(std::string_view path);
  static std::string parentOf(const std::string& key);
  const Entry* find(std::string_view path) const;
  /// Makes the folders of key's parents; false when one of them is a file.
  bool makeParents(const std::string& key);
  /// Adds an entry at key, moving its folder's times.
  Entry& add(const std::string& key, bool isFolder);
  void touch(Entry& entry);

  std::map<std::string, Entry> entries_;
  std::int64_t now_ = 1'000'000'000;
  std::uint64_t nextInode_ = 1;
  int opens_ = 0;
  int listings_ = 0;
  int syncs_ = 0;
  friend class ReplacingMemoryHistory;
};

}  // namespace veldir::testing
