#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/plain_listings.h"

namespace veldir {

// What the list file guard asks of the machine and nothing else in the program asks: where the
// list is written, whether it could ever be put in place, how many names the file has, and
// whether a folder can hold a name that reaches it. Apart from FileSystem, which holds only what
// the runs' reading and writing need.

/// A file a name reaches and the number of its names (hard links).
struct LinkedFile {
  FileIdentity identity;
  /// 0 where the system does not tell.
  std::uint64_t links = 0;
};

/// The guard's questions, by name. Abstract so that a test runs the guard on a board in memory:
/// MachineListFileProbe is the real one, testing::MemoryListFileProbe
/// (tests/support/memory_list_file_probe.h) the fake.
class ListFileProbe {
 public:
  virtual ~ListFileProbe() = default;
  /// The name FileSystem::createTextFile writes the list file of that name under: the name
  /// itself, or on POSIX systems the name that the symbolic links at its end lead to, followed by
  /// the replacement's own rule (a link in a sticky folder that others may write only when the
  /// effective user or the folder's owner owns it). None, error set, where createTextFile
  /// refuses the name for its links (EACCES, ELOOP). Where there are no links (in memory;
  /// Windows for now) the name comes back.
  virtual std::optional<std::string> listFileTarget(const std::string& path, int& error) = 0;
  /// True where a list file written under target (the name listFileTarget gives) could never be
  /// put in place of what is there, so the run is refused before it lists: on POSIX systems a
  /// file on a kernel pseudo file system, a file mounted on its entry from its folder's own
  /// device, an append-only or immutable file (unreplaceable_list.h). False where it can, where
  /// that cannot be told, and where none of these exist (in memory; Windows, whose read-only
  /// list the replacement itself refuses at the open).
  virtual bool listFileNeverPutInPlace(const std::string& target) = 0;
  /// The file a name reaches (links followed) and its number of names; none when it reaches
  /// nothing.
  virtual std::optional<LinkedFile> linkedFile(const std::string& path) = 0;
  /// The identity of the folder a name reaches, where no name in it can reach a file but the
  /// entry of that name: every entry a regular file or a folder (no link, and none of a kind the
  /// listing does not tell) and nothing mounted on any of them. None otherwise, and none where
  /// that cannot be told (a system that does not tell is never taken for plain).
  virtual std::optional<FileIdentity> plainFolder(const std::string& path) = 0;
};

/// The guard's questions asked of the machine's files, one declaration for both systems
/// (list_file_probe-posix.cc, list_file_probe-win32.cc): relative names from the same base
/// folder as files. On POSIX systems files note their plain listings in the probe's
/// PlainListings while the probe lives, so that plainFolder takes a folder just listed rather
/// than list it again.
class MachineListFileProbe : public ListFileProbe {
 public:
  explicit MachineListFileProbe(MachineFileSystem& files);
  ~MachineListFileProbe() override;
  MachineListFileProbe(const MachineListFileProbe&) = delete;
  MachineListFileProbe& operator=(const MachineListFileProbe&) = delete;

  std::optional<std::string> listFileTarget(const std::string& path, int& error) override;
  bool listFileNeverPutInPlace(const std::string& target) override;
  std::optional<LinkedFile> linkedFile(const std::string& path) override;
  std::optional<FileIdentity> plainFolder(const std::string& path) override;

 private:
  MachineFileSystem& files_;
  PlainListings plainListings_;
};

}  // namespace veldir
