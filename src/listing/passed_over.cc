/*
 * Turns a failed open of a base's directory file into a reason and keeps one note for each base
 * number. passedOverBase builds the note and asks passOverReasonOf for its reason, which goes by
 * the open's error first and looks at the file system where that does not settle it.
 */
#include "listing/passed_over.h"

#include <optional>
#include <utility>

#include "listing/listing_format.h"
#include "platform/file_result.h"
#include "platform/open_failure.h"

namespace veldir {

void PassedOverBases::note(PassedOverBase base) {
  // Copied out first, so that the key does not refer into the object being moved from.
  const std::int64_t number = base.number;
  bases_.insert_or_assign(number, std::move(base));
}

PassOverReason passOverReasonOf(BoardNames& names, const std::string& directoryName,
                                int openError) {
  FileSystem& files = names.files();
  const std::optional<std::string> path = names.resolve(directoryName);
  switch (openFailureOf(openError)) {
    case OpenFailure::kMissing:
    case OpenFailure::kNotFolder:
      // The open fails as for a missing file where the name reaches anything but a regular file.
      if (path && !path->empty() && files.status(*path)) return PassOverReason::kNotRegularFile;
      return PassOverReason::kMissing;
    case OpenFailure::kHeldOpen:
      return PassOverReason::kInUse;
    case OpenFailure::kBadName:
      return PassOverReason::kUnreachable;
    default:
      break;
  }
  // Guards the uses of *path below.
  if (!path) return PassOverReason::kMissing;
  // Reading is checked before writing, so a file that allows neither is reported as kMayNotBeRead.
  if (files.checkAccess(*path, AccessWanted::kRead) != kFileOk) {
    return PassOverReason::kMayNotBeRead;
  }
  if (files.recordFileRights() == RecordFileRights::kReadAndWrite &&
      files.checkAccess(*path, AccessWanted::kWrite) != kFileOk) {
    return PassOverReason::kMayNotBeWritten;
  }
  return PassOverReason::kNotAllowed;
}

PassedOverBase passedOverBase(BoardNames& names, std::int64_t number, const FileBaseRecord& base,
                              const std::string& directoryName, int openError) {
  return {number, stripColourCodes(base.name.view()).str(), directoryName,
          passOverReasonOf(names, directoryName, openError)};
}

}  // namespace veldir
