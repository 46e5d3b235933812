#pragma once

#include <memory>
#include <string>

#include "platform/history_file.h"
#include "platform/interrupt.h"

namespace veldir {

// The machine's files of the history kept with --history, replaced by the list file's rules: a
// turn taken on it for the whole run, the old history read, and the new one written beside it
// (the temporary list's name, the owner and mode taken over) and put in its place right after
// the list file's commit point. Each system's half is history_file-posix.cc and
// history_file-win32.cc; replaceListFilesIn hands them to the machine's files. Each takes the
// located name, as the machine's files give it.

/// Waits for the history's turn (an interrupt ends the wait); null with error where it could not
/// be taken.
std::unique_ptr<HistoryTurn> takeHistoryTurnAt(const std::string& path, int& error,
                                               const Interrupt& interrupt);
/// Opens the old history for reading: a regular file only, looked at before it is opened.
OpenedHistory openHistoryFileAt(const std::string& path, const Interrupt& interrupt);
/// Creates the new history beside the old one; null with error where it could not be.
std::unique_ptr<NewHistoryFile> createHistoryFileAt(const std::string& path, int& error,
                                                    const Interrupt& interrupt);

/// Removes the temporary file of a new history, when there is one. Async-signal-safe, so the
/// handler of a signal that ends the process calls it, as it removes a half list.
void removeUnfinishedHistoryFile() noexcept;

}  // namespace veldir
