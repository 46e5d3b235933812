#include "listing/directory_file.h"

#include "base/run_end.h"
#include "listing/call_sites.h"
#include "platform/open_failure.h"

namespace veldir {

std::string directoryFileName(std::string_view dataPath, const FileBaseRecord& base) {
  std::string name;
  name.reserve(dataPath.size() + base.fileName.length() + 4);
  name.append(dataPath);
  name.append(base.fileName.view());
  name.append(".dir");
  return name;
}

std::unique_ptr<RecordFile> openDirectoryFile(BoardNames& names, std::string_view dataPath,
                                              const FileBaseRecord& base, int& error,
                                              RecordFile::FirstRead firstRead) {
  return RecordFile::over(names.openRecordFile(directoryFileName(dataPath, base), error),
                          kFileEntryRecordSize, firstRead);
}

bool passesBaseOver(int openError) {
  // No such file or folder (a name that is not a regular file included), a folder in the name
  // that is a file, a file that may not be read or written (its rights, a read-only mount, a
  // program being run), one another program holds open for itself, or a name that reaches
  // nothing.
  return openFailureOf(openError) != OpenFailure::kNone && !failsForTheSystem(openError);
}

std::unique_ptr<RecordFile> openListedDirectoryFile(BoardNames& names, std::string_view dataPath,
                                                    std::int64_t number, const FileBaseRecord& base,
                                                    CallSite site, PassedOverBases& passedOver,
                                                    RecordFile::FirstRead firstRead,
                                                    KeptDirectoryFiles* kept, bool reuse,
                                                    RunObserver* observer) {
  const std::string name = directoryFileName(dataPath, base);
  std::unique_ptr<File> held;
  if (kept && reuse) {
    checkFileOperation(kept->closeBefore(number), sites::kCountingClose);
    held = kept->take(number);
  }
  const bool keeping = kept && (kept->any() || held);
  int error = 0;
  std::unique_ptr<File> file = names.openRecordFile(name, held, error);
  // Held still: the name reaches another file now, which was opened afresh (or not at all).
  if (held) checkFileOperation(held->close(), sites::kCountingClose);
  if (!file && keeping && outOfDescriptors(error)) {
    // The files kept are what ran short: given up, so the run fares as without keeping.
    checkFileOperation(kept->letGo(), sites::kCountingClose);
    file = names.openRecordFile(name, error);
  }
  auto directory = RecordFile::over(std::move(file), kFileEntryRecordSize, firstRead);
  if (observer) observer->fileOpened(RunFile::kDirectory, name, error, directory.get());
  if (directory) return directory;
  if (!passesBaseOver(error)) failOperation(error, site);
  passedOver.note(passedOverBase(names, number, base, name, error));
  return nullptr;
}

std::int16_t readEntryCount(RecordFile& directory, RunObserver* observer) {
  const std::uint8_t* header = nullptr;  // decoded where it lies in the buffer
  checkFileOperation(directory.viewRecord(0, header), sites::kHeaderRead);
  const std::int16_t stored = decodeEntryCount(FileEntryBytes(header, kFileEntryRecordSize));
  std::int64_t records = 0;
  checkFileOperation(directory.knownRecordCount(records), sites::kDirectoryCount);
  std::int16_t count = stored;
  if (count >= records) count = static_cast<std::int16_t>(records - 1);
  if (count < 0) count = 0;
  if (observer) observer->entriesCounted(count, stored, records - 1);
  return count;
}

}  // namespace veldir
