#pragma once

#include <memory>

#include "platform/file_system.h"

namespace veldir {

// The files of the history kept with --history, as the machine holds them: a turn taken on it
// for the whole run, the old history read, and the new one written beside it and put in its place
// right after the list file's commit point. The machine's are the replacement's
// (replacement/history_file.h), handed to its files from above; the defaults here keep none.

/// A turn taken on a history: while it lives, no other run on the same history reads or replaces
/// it (on POSIX a lock on the history's folder, on Windows a mutex named after its full name, in
/// the session). Ending it lets the next run go.
class HistoryTurn {
 public:
  virtual ~HistoryTurn() = default;
};

/// How opening the old history went.
enum class HistoryOpen {
  kOpened,      ///< file holds it, open for reading
  kMissing,     ///< there is none: a new history is started
  kFolder,      ///< the name is a folder
  kNotRegular,  ///< the name is a FIFO, a device or a socket: never opened
  kFailed,      ///< error holds why it did not open
};

/// The old history as openHistoryFile found it.
struct OpenedHistory {
  HistoryOpen result = HistoryOpen::kFailed;
  std::unique_ptr<File> file;
  int error = 0;
};

/// The new history while it is written: a temporary file beside the old one (with its owner and
/// mode where there is one). sync() puts what is written on the disk, before the list's commit
/// point; close() then renames it over the old history and flushes the folder. Discarded or
/// destroyed before the close, it is removed and the old history stays as it was.
class NewHistoryFile : public File {
 public:
  /// Flushes what is written to the disk; 0 or the failure code.
  virtual int sync() = 0;
  bool replacesAtClose() const override { return true; }
};

}  // namespace veldir
