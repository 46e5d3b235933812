#pragma once

#include <string>
#include <string_view>

#include "board_values.h"

namespace veldir {

// Encoders: the exact bytes of each record and each whole file of a board. Every byte that no
// field covers is 0. The bytes are returned in a std::string (bytes, not text).

/// Record 0 of status.dat (5666 bytes): dataPath, sizeColumnFlag, pointsColumnFlag.
std::string encodeStatusRecord(const BoardSpec& board);
/// One record of uploads.dat (237 bytes).
std::string encodeBaseRecord(const BaseSpec& base);
/// Record 0 of a directory file (146 bytes): the entry count, low 16 bits.
std::string encodeDirectoryHeader(int entryCount);
/// One entry record of a directory file (146 bytes).
std::string encodeEntryRecord(const EntrySpec& entry);
/// One record of verbose.dat (204 bytes).
std::string encodeVerboseRecord(const VerboseSpec& record);

/// The count the base's header holds: headerCount, or the number of entries.
int directoryHeaderCount(const BaseSpec& base);

/// Where the data file `name` goes, relative to the board folder: dataPath then name, with
/// every "\" read as "/". status.dat is not a data file: it is always "status.dat".
std::string boardFilePath(std::string_view dataPath, std::string_view name);

/// status.dat: one status record.
std::string encodeStatusFile(const BoardSpec& board);
/// uploads.dat: one record per base, in order.
std::string encodeUploadsFile(const BoardSpec& board);
/// A directory file: the header, then one record per entry.
std::string encodeDirectoryFile(const BaseSpec& base);
/// verbose.dat: one record per extended description, in order.
std::string encodeVerboseFile(const BoardSpec& board);

}  // namespace veldir
