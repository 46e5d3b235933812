#pragma once

#include <cstdint>
#include <vector>

#include "platform/file_system.h"

namespace veldir {

/// The last few folders a listing found holding nothing but regular files and folders, with
/// their modification and change times then: the list file guard's speed-up, so that a folder
/// the board's names have just listed is not listed again to judge it (list_file_probe.h). The
/// machine's files note their listings here (MachineFileSystem::notePlainListingsIn).
class PlainListings {
 public:
  /// Keeps a folder a listing found plain, with its times then: only times that any later
  /// change would move (the caller leaves out a folder changed in the last two seconds).
  void note(const FileIdentity& folder, std::int64_t modified, std::int64_t changed);
  /// True when the folder was found plain by a listing and its times have not moved since.
  bool holds(const FileIdentity& folder, std::int64_t modified, std::int64_t changed) const;

 private:
  struct Listing {
    FileIdentity identity;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
  };
  static constexpr std::size_t kKept = 8;
  std::vector<Listing> listings_;
};

}  // namespace veldir
