#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/run_end.h"
#include "files/record_file.h"
#include "listing/call_sites.h"
#include "listing/kept_directory_files.h"
#include "listing/passed_over.h"
#include "listing/records.h"
#include "listing/run_observer.h"
#include "platform/file_system.h"

namespace veldir {

// A base's directory file: a header record (its entry count) followed by one FileEntryRecord
// per file, 146 bytes each. Both passes of the scan open it, take its count by the same rule
// and close it; the writing pass reads the entries in between, in the same read as the header
// where the buffer holds them.

/// dataPath, the base's fileName and ".dir", joined with no separator.
std::string directoryFileName(std::string_view dataPath, const FileBaseRecord& base);

/// Opens the base's directory file; null when it cannot be opened, error then holding the
/// failure code. firstRead: the header alone (a count), or the header and the entries after it.
std::unique_ptr<RecordFile> openDirectoryFile(
    BoardNames& names, std::string_view dataPath, const FileBaseRecord& base, int& error,
    RecordFile::FirstRead firstRead = RecordFile::FirstRead::kRecordAlone);

/// True when a directory file failed to open for a reason that describes the board: no such
/// file or folder, a name that is not a regular file, a file that may not be read or written, a
/// name too long, a link loop. Such a base is passed over without a word; any other failure (no
/// file descriptors left, no memory, an I/O error) is the system's, and ends the run.
bool passesBaseOver(int openError);

/// openDirectoryFile for the two passes of the scan, on base number: null for a base passed
/// over, which is noted in passedOver with why; a failure that is not the board's ends the run
/// with the runtime failure report for it at site. Where files are kept (kept given), the
/// writing pass (reuse true) reads the file kept for the base where its name still reaches it,
/// and an open that finds no descriptor left while files are kept lets them go and is tried
/// once more; a kept file not read is closed, checked as the counting pass's close. An
/// observer, when given, is told the open.
std::unique_ptr<RecordFile> openListedDirectoryFile(
    BoardNames& names, std::string_view dataPath, std::int64_t number, const FileBaseRecord& base,
    CallSite site, PassedOverBases& passedOver, RecordFile::FirstRead firstRead,
    KeptDirectoryFiles* kept = nullptr, bool reuse = false, RunObserver* observer = nullptr);

/// The number of entries to list: the header's count, lowered to the records present after the
/// header (as the open measured the file, where it did: RecordFile::knownRecordCount), and 0
/// when the header holds a negative count. Reading the header is checked: a file too short to
/// hold it ends the run. An observer, when given, is told the count, the header's count as
/// stored and the entries the file holds after its header.
std::int16_t readEntryCount(RecordFile& directory, RunObserver* observer = nullptr);

/// Reads entry k (from 1), checked.
inline FileEntryRecord readEntry(RecordFile& directory, std::int32_t k) {
  const std::uint8_t* bytes = nullptr;  // decoded where it lies in the buffer
  checkFileOperation(directory.viewRecord(k, bytes), sites::kEntryRead);
  return decodeFileEntryRecord(FileEntryBytes(bytes, kFileEntryRecordSize));
}

}  // namespace veldir
