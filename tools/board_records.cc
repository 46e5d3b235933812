/*
 * Turns the board values into the bytes of status.dat, uploads.dat, the directory files and
 * verbose.dat. Each record starts as a zero-filled string of its fixed size, and small helpers
 * write length-prefixed texts and little-endian numbers at fixed offsets. The file encoders join
 * those records in order, so a record's position follows from its index. Values that do not fit
 * are cut rather than reported.
 */
#include "board_records.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veldir {
namespace {

// Field offsets of the records the builder writes.
constexpr std::size_t kStatusDataPath = 0;
constexpr std::size_t kStatusSizeColumn = 2707;
constexpr std::size_t kStatusPointsColumn = 2708;

constexpr std::size_t kBaseName = 0;
// A text field takes one length byte plus its capacity: the name fills 0 to 40, the file name 41
// to 162, and the access condition runs from 164 to the record's end at 237.
constexpr std::size_t kBaseFileName = 41;
constexpr std::size_t kBaseFlags = 163;
constexpr std::size_t kBaseAccessCondition = 164;

constexpr std::size_t kHeaderEntryCount = 79;

constexpr std::size_t kEntryFileName = 0;
constexpr std::size_t kEntryDescription = 13;
constexpr std::size_t kEntryFilePoints = 74;
constexpr std::size_t kEntryBlocks = 79;
constexpr std::size_t kEntryVerboseIndex = 131;
constexpr std::size_t kEntryFlags = 135;

constexpr std::size_t kVerboseLineWidth = VerboseSpec::kLineCapacity + 1;

/// Stores a length byte and the text cut to capacity at offset; a set rawLength replaces the
/// length byte only.
void putText(std::string& record, std::size_t offset, std::string_view text, std::size_t capacity,
             std::optional<std::uint8_t> rawLength) {
  // Cutting here keeps an overlong text out of the next field. "TOOLONGNAME.ZIP" with raw length
  // 15 stores the 12 bytes "TOOLONGNAME." behind a length byte of 15.
  const std::size_t kept = std::min(text.size(), capacity);
  const std::uint8_t length = rawLength.value_or(static_cast<std::uint8_t>(kept));
  record[offset] = static_cast<char>(length);
  std::copy_n(text.data(), kept, record.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

/// Stores the low width bytes of value, little-endian.
void putLittleEndian(std::string& record, std::size_t offset, std::uint32_t value,
                     std::size_t width) {
  // Width must be at most 4, since shifting a 32-bit value by 32 or more is undefined.
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// Signed and unsigned readings share the same bytes: -2 becomes FE FF and 40000 becomes 40 9C,
// while -1 and 65535 are stored alike.
void putInt16(std::string& record, std::size_t offset, int value) {
  putLittleEndian(record, offset, static_cast<std::uint32_t>(value), 2);
}

}  // namespace

std::string encodeStatusRecord(const BoardSpec& board) {
  std::string record(BoardSpec::kStatusRecordSize, '\0');
  putText(record, kStatusDataPath, board.dataPath, BoardSpec::kDataPathCapacity,
          board.dataPathLength);
  record[kStatusSizeColumn] = static_cast<char>(board.sizeColumnFlag);
  record[kStatusPointsColumn] = static_cast<char>(board.pointsColumnFlag);
  return record;
}

std::string encodeBaseRecord(const BaseSpec& base) {
  std::string record(BaseSpec::kRecordSize, '\0');
  putText(record, kBaseName, base.name, BaseSpec::kNameCapacity, base.nameLength);
  putText(record, kBaseFileName, base.fileName, BaseSpec::kFileNameCapacity, base.fileNameLength);
  record[kBaseFlags] = static_cast<char>(base.flags);
  putText(record, kBaseAccessCondition, base.accessCondition, BaseSpec::kAccessConditionCapacity,
          base.accessConditionLength);
  return record;
}

std::string encodeDirectoryHeader(int entryCount) {
  // The header takes a full entry record, so entry i starts at (i + 1) * 146.
  std::string record(EntrySpec::kRecordSize, '\0');
  putInt16(record, kHeaderEntryCount, entryCount);
  return record;
}

std::string encodeEntryRecord(const EntrySpec& entry) {
  std::string record(EntrySpec::kRecordSize, '\0');
  putText(record, kEntryFileName, entry.fileName, EntrySpec::kFileNameCapacity,
          entry.fileNameLength);
  putText(record, kEntryDescription, entry.description, EntrySpec::kDescriptionCapacity,
          entry.descriptionLength);
  putInt16(record, kEntryFilePoints, entry.filePoints);
  putInt16(record, kEntryBlocks, entry.blocks);
  putLittleEndian(record, kEntryVerboseIndex, static_cast<std::uint32_t>(entry.verboseIndex), 4);
  record[kEntryFlags] = static_cast<char>(entry.flags);
  return record;
}

std::string encodeVerboseRecord(const VerboseSpec& verbose) {
  std::string record(VerboseSpec::kRecordSize, '\0');
  // Lines start at 0, 51, 102 and 153, filling the 204 bytes.
  for (std::size_t i = 0; i < verbose.lines.size(); ++i) {
    putText(record, i * kVerboseLineWidth, verbose.lines[i], VerboseSpec::kLineCapacity,
            verbose.lineLengths[i]);
  }
  return record;
}

int directoryHeaderCount(const BaseSpec& base) {
  // An explicit 0 is kept. The count affects the header alone; encodeDirectoryFile still writes
  // every entry.
  return base.headerCount.value_or(static_cast<int>(base.entries.size()));
}

std::string boardFilePath(std::string_view dataPath, std::string_view name) {
  // No separator is added: "data" and "uploads.dat" would give "datauploads.dat", so dataPath must
  // bring its own trailing slash.
  std::string path(dataPath);
  path += name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string encodeStatusFile(const BoardSpec& board) {
  return encodeStatusRecord(board);
}

std::string encodeUploadsFile(const BoardSpec& board) {
  std::string file;
  file.reserve(board.bases.size() * BaseSpec::kRecordSize);
  for (const BaseSpec& base : board.bases)
    file += encodeBaseRecord(base);
  return file;
}

std::string encodeDirectoryFile(const BaseSpec& base) {
  std::string file = encodeDirectoryHeader(directoryHeaderCount(base));
  file.reserve((base.entries.size() + 1) * EntrySpec::kRecordSize);
  for (const EntrySpec& entry : base.entries)
    file += encodeEntryRecord(entry);
  return file;
}

std::string encodeVerboseFile(const BoardSpec& board) {
  std::string file;
  file.reserve(board.verbose.size() * VerboseSpec::kRecordSize);
  // Order must be kept, because entries refer to these records by index.
  for (const VerboseSpec& record : board.verbose)
    file += encodeVerboseRecord(record);
  return file;
}

}  // namespace veldir
