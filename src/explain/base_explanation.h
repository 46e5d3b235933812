#pragma once

#include <cstdint>
#include <string>

#include "explain/access_trace.h"
#include "listing/records.h"

namespace veldir {

/// What becomes of a base's directory file in veldir's counting pass.
enum class DirectoryState {
  kNotOpened,   ///< the base is hidden: its file is never opened
  kCannotOpen,  ///< visible, but the file does not open: the base lists nothing
  kOpened,      ///< visible and opened: the entries are the count veldir lists
  kFailed,  ///< visible, but opening or reading it fails: veldir would end with that runtime error
};

/// Why one base is listed or hidden, and what veldir would list of it, as veldir's counting
/// pass told it (explain/board_check.h).
struct BaseExplanation {
  /// The base's record number in uploads.dat.
  std::int64_t number = 0;
  FileBaseRecord base;
  /// dataPath, the base's fileName and ".dir", as formed (not as resolved).
  std::string directoryName;
  bool visible = false;
  DirectoryState directory = DirectoryState::kNotOpened;
  /// kOpened: the entries veldir lists (readEntryCount's count).
  std::int16_t entries = 0;
  /// kOpened: the header's count as stored, and the entries the file holds after the header.
  std::int16_t storedCount = 0;
  std::int64_t entriesHeld = 0;
  /// kFailed: the failure code (100 for a file too short to hold its header).
  int failure = 0;
  /// kFailed: the name could not be resolved, a folder on the way having failed to list for a
  /// reason of the system; nothing was opened.
  bool unresolved = false;
  /// kCannotOpen, or kFailed at the open: the failure code the open gave.
  int openError = 0;
  /// The evaluation of the access condition, step by step.
  AccessTrace trace;
};

/// The totals over all bases.
struct ExplainTotals {
  std::int64_t bases = 0;
  std::int64_t visible = 0;
  /// The entries veldir would list in all visible bases.
  std::int64_t entries = 0;

  void add(const BaseExplanation& base);
};

}  // namespace veldir
