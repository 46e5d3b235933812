#include "replacement/list_file_replacement.h"

#include "replacement/history_file.h"

namespace veldir {

namespace {

const HistoryFileJobs kHistoryFileJobs{&takeHistoryTurnAt, &openHistoryFileAt,
                                       &createHistoryFileAt};

}  // namespace

void replaceListFilesIn(MachineFileSystem& files) {
  files.openListFilesWith(&openListFileForWriting);
  files.keepHistoriesWith(&kHistoryFileJobs);
}

}  // namespace veldir
