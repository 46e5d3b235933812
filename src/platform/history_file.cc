#include "platform/history_file.h"

#include <cerrno>

namespace veldir {

std::unique_ptr<HistoryTurn> FileSystem::takeHistoryTurn(const std::string&, int& error) {
  error = 0;
  return std::make_unique<HistoryTurn>();
}

OpenedHistory FileSystem::openHistoryFile(const std::string&) {
  return {HistoryOpen::kFailed, nullptr, ENOSYS};
}

std::unique_ptr<NewHistoryFile> FileSystem::createHistoryFile(const std::string&, int& error) {
  error = ENOSYS;
  return nullptr;
}

}  // namespace veldir
