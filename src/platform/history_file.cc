/*
 * Chooses who handles a history's files: MachineFileSystem passes the located path and its
 * interrupt to historyJobs_ when that is set, and otherwise falls back to the FileSystem defaults,
 * which keep no history.
 */
#include "platform/history_file.h"

#include "platform/file_system.h"

#include <cerrno>

namespace veldir {

// Succeeds with a turn that locks nothing, so it keeps no other run out.
std::unique_ptr<HistoryTurn> FileSystem::takeHistoryTurn(const std::string&, int& error) {
  error = 0;
  return std::make_unique<HistoryTurn>();
}

OpenedHistory FileSystem::openHistoryFile(const std::string&) {
  // Fails rather than reporting kMissing, which would tell the caller to start a new history.
  return {HistoryOpen::kFailed, nullptr, ENOSYS};
}

std::unique_ptr<NewHistoryFile> FileSystem::createHistoryFile(const std::string&, int& error) {
  error = ENOSYS;
  return nullptr;
}

std::unique_ptr<HistoryTurn> MachineFileSystem::takeHistoryTurn(const std::string& path,
                                                                int& error) {
  // The qualified name bypasses virtual dispatch; a plain call would re-enter this override
  // without end.
  if (historyJobs_ == nullptr) return FileSystem::takeHistoryTurn(path, error);
  return historyJobs_->takeTurn(located(path), error, interrupt_);
}

OpenedHistory MachineFileSystem::openHistoryFile(const std::string& path) {
  if (historyJobs_ == nullptr) return FileSystem::openHistoryFile(path);
  return historyJobs_->open(located(path), interrupt_);
}

std::unique_ptr<NewHistoryFile> MachineFileSystem::createHistoryFile(const std::string& path,
                                                                     int& error) {
  if (historyJobs_ == nullptr) return FileSystem::createHistoryFile(path, error);
  return historyJobs_->create(located(path), error, interrupt_);
}

}  // namespace veldir
