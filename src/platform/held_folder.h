#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace veldir {

/// Where a call on a name is to start from: a folder's descriptor (or AT_FDCWD) and the name to
/// give the call from there (good while the name it was made for lives).
struct CallStart {
  int folder;
  const char* name;
};

/// The folder that the names asked for lie in (the board's data folder, mostly), held open once
/// two names in a row lie in it, so that a name there is reached from it by its last component
/// (openat, fstatat, faccessat) instead of being walked again from the root or the current
/// directory at every call: under a deep drive folder each call would look up every folder on
/// the way. What the held folder is gets checked against its name again (a stat of the folder's
/// name) after every kNamesBetweenLooks names reached from it, so that a folder replaced during
/// the run (renamed away, another put in its place) is reached again within that many names: a
/// bound in work, not in time, so that it holds alike on a slow disk, under a tracer and in a
/// test. A folder that cannot be opened or looked at is not held, and its names are given as
/// they are (a new try after as many names); nor is any where the process may open fewer than
/// kDescriptorsForAHold files, so that the descriptor a held folder takes is never the one a
/// run with few descriptors runs short of (such a run fails where it always did). POSIX only.
class HeldFolder {
 public:
  /// How many names are reached from the held folder between two looks at its name: at
  /// about three a base, a look every 80 bases or so, costing 1 call in 256.
  static constexpr int kNamesBetweenLooks = 256;
  /// The fewest descriptors the process may have open (RLIMIT_NOFILE) for a folder to be held:
  /// well above the dozen a run has open besides the directory files it keeps from one pass to
  /// the next, which are kept only while kDescriptorsLeftFree stay free (descriptor_reserve.h).
  static constexpr unsigned long kDescriptorsForAHold = 64;

  HeldFolder() = default;
  ~HeldFolder() { release(); }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  /// Where a call on path starts: from the held folder with path's last component where path
  /// lies in it, else from the current directory with path itself.
  CallStart start(const std::string& path);

 private:
  /// Opens folder_ and takes what it is; false (nothing held) where it cannot be.
  bool open();
  /// True when folder_ still names the folder held.
  bool stillNamed() const;
  void release();

  std::string folder_;  // the folder held, or the one the names asked for last lie in
  int descriptor_ = -1;
  FileIdentity identity_;
  bool tried_ = false;  // whether folder_ has been opened (or tried) since it was asked for
  int sinceLook_ = 0;   // names asked for in folder_ since it was opened or looked at
  int room_ = -1;       // whether the descriptor limit leaves room for a hold; -1: not asked yet
};

}  // namespace veldir
