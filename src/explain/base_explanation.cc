#include "explain/base_explanation.h"

#include "listing/call_sites.h"
#include "listing/directory_file.h"

namespace veldir {

namespace {

/// Opens, counts and closes a visible base's directory file, noting what veldir would meet.
void countDirectory(const Run& run, BaseExplanation& explained) {
  int error = 0;
  std::unique_ptr<RecordFile> file;
  try {
    file = openDirectoryFile(run.names, run.status.dataPath.view(), explained.base, error);
  } catch (const RuntimeFailure& failure) {
    if (failure.site() != kFolderReadSite) throw;
    // A folder on the way could not be listed, for a reason of the system: veldir ends its run
    // with that failure.
    explained.directory = DirectoryState::kFailed;
    explained.openError = failure.code();
    explained.failure = failure.code();
    explained.failureSite = failure.site();
    return;
  }
  if (!file) explained.openError = error;
  if (!file && !passesBaseOver(error)) {
    // veldir would end the run here: the failure is the system's, not the board's.
    explained.directory = DirectoryState::kFailed;
    explained.failure = error;
    explained.failureSite = sites::kCountingOpen;
    return;
  }
  if (!file) {
    explained.directory = DirectoryState::kCannotOpen;
    return;
  }
  const EntryCountResult count = tryReadEntryCount(*file);
  const int failure = count.failure != 0 ? count.failure : file->close();
  if (failure != 0) {
    explained.directory = DirectoryState::kFailed;
    explained.failure = failure;
    explained.failureSite = count.failure != 0 ? count.site : sites::kCountingClose;
    return;
  }
  explained.directory = DirectoryState::kOpened;
  explained.entries = count.count;
  explained.storedCount = count.stored;
  explained.entriesHeld = count.held;
}

}  // namespace

BaseExplanation explainBase(const Run& run, const BaseWalk& walk) {
  BaseExplanation explained;
  explained.number = walk.number();
  explained.base = walk.base();
  explained.directoryName = directoryFileName(run.status.dataPath.view(), walk.base());
  explained.visible = isBaseVisible(run, walk.base(), &explained.trace);
  if (explained.visible) countDirectory(run, explained);
  return explained;
}

void ExplainTotals::add(const BaseExplanation& base) {
  ++bases;
  if (base.visible) ++visible;
  if (base.directory == DirectoryState::kOpened) entries += base.entries;
}

}  // namespace veldir
