#include "driver/list_file_guard.h"

#include <array>
#include <optional>

#include "console/board_path.h"
#include "console/record_file.h"
#include "listing/directory_file.h"
#include "listing/records.h"

namespace veldir {

namespace {

std::optional<FileIdentity> identifyBoardFile(FileSystem& files, const std::string& formed) {
  const std::optional<std::string> exact = exactBoardPath(formed);
  if (!exact) return std::nullopt;
  // As when opening: a name that reaches a file as it stands exists, and resolving it would give
  // it back unchanged, so it is identified at once; only a miss is resolved.
  if (const std::optional<FileIdentity> identity = files.identify(*exact)) return identity;
  const std::optional<std::string> resolved = resolveBoardPath(files, formed);
  if (*resolved == *exact) return std::nullopt;
  return files.identify(*resolved);
}

/// True when a directory file named in uploads.dat is the list file. Errors end the search.
bool namesDirectoryFile(Run& run, const FileIdentity& listFile) {
  int error = 0;
  auto uploads =
      RecordFile::openBoardFile(run.platform.files, run.uploadsName, kFileBaseRecordSize, error);
  if (!uploads) return false;
  std::array<std::uint8_t, kFileBaseRecordSize> bytes{};
  for (std::int64_t n = 0;; ++n) {
    std::int64_t count = 0;
    if (uploads->recordCount(count) != 0 || n >= count) break;
    if (uploads->readRecord(n, bytes.data()) != 0) break;
    const FileBaseRecord base = decodeFileBaseRecord(FileBaseBytes(bytes));
    const std::string name = directoryFileName(run.status.dataPath.view(), base);
    if (identifyBoardFile(run.platform.files, name) == listFile) return true;
  }
  return false;
}

}  // namespace

bool listFileWouldReplaceInput(Run& run, const std::vector<std::string>& prefiles) {
  FileSystem& files = run.platform.files;
  const std::optional<FileIdentity> listFile = files.identify(run.listFileName);
  if (!listFile) return false;  // nothing there yet: creating it replaces nothing
  for (const std::string& formed :
       {std::string("status.dat"), run.uploadsName, run.verboseName, run.userListName}) {
    if (identifyBoardFile(files, formed) == listFile) return true;
  }
  for (const std::string& prefile : prefiles) {
    if (files.identify(prefile) == listFile) return true;
  }
  return namesDirectoryFile(run, *listFile);
}

}  // namespace veldir
