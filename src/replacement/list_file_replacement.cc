/*
 * Plugs the list file's opener and a table of history functions into a machine's files, either the
 * full set or one that can only read.
 */
#include "replacement/list_file_replacement.h"

#include <cerrno>

#include "replacement/history_file.h"

namespace veldir {

namespace {

// Passed by address, so it has static storage and outlives any files object given it.
const HistoryFileJobs kHistoryFileJobs{&takeHistoryTurnAt, &openHistoryFileAt,
                                       &createHistoryFileAt};

std::unique_ptr<HistoryTurn> takeNoTurn(const std::string&, int& error, const Interrupt&) {
  error = ENOSYS;
  return nullptr;
}

std::unique_ptr<NewHistoryFile> makeNoHistory(const std::string&, int& error, const Interrupt&) {
  error = ENOSYS;
  return nullptr;
}

const HistoryFileJobs kHistoryReadingJobs{&takeNoTurn, &openHistoryFileAt, &makeNoHistory};

}  // namespace

void replaceListFilesIn(MachineFileSystem& files) {
  files.openListFilesWith(&openListFileForWriting);
  files.keepHistoriesWith(&kHistoryFileJobs);
}

// Sets no list file opener: createTextFile still fails with ENOSYS unless replaceListFilesIn ran
// too.
void readHistoriesIn(MachineFileSystem& files) {
  files.keepHistoriesWith(&kHistoryReadingJobs);
}

}  // namespace veldir
