#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/short_string.h"

namespace veldir {

// The records of status.dat, of uploads.dat, of a base's directory file and of verbose.dat, as
// far as the program reads them, and pure decoders from their bytes. Integers are little-endian. A
// string's length byte that goes past its field is cut to the field's capacity, so a damaged
// record never shows the bytes of the next field as text.

inline constexpr std::size_t kStatusRecordSize = 5666;
inline constexpr std::size_t kFileBaseRecordSize = 237;
inline constexpr std::size_t kFileEntryRecordSize = 146;
inline constexpr std::size_t kVerboseRecordSize = 204;

/// What the program takes from the board's status record, the first record of status.dat.
struct StatusRecord {
  /// The board's data directory, put directly in front of every data file's name.
  LineText dataPath;
  bool sizeColumnFlag = false;
  bool pointsColumnFlag = false;
};

/// One file base: a record of uploads.dat.
struct FileBaseRecord {
  /// The display name; may hold colour codes (byte 3 and a colour byte).
  ShortString<40> name;
  /// The directory file's name without ".dir".
  ShortString<121> fileName;
  /// The heading carries " <No-Ratio>".
  bool noRatio = false;
  /// Who may enter the base.
  ShortString<72> accessCondition;
};

/// One file of a base: records 1 onward of its directory file.
struct FileEntryRecord {
  ShortString<12> fileName;
  ShortString<60> description;
  std::int16_t filePoints = 0;
  /// The size in blocks of 128 bytes.
  std::int16_t blocks = 0;
  /// Record number in verbose.dat of the extended description; kNoVerbose when there is none.
  std::int32_t verboseIndex = -1;
  bool notValidated = false;
  bool offline = false;
  bool resumeLater = false;
};

inline constexpr std::int32_t kNoVerbose = -1;

/// An extended description: four lines; an empty one ends it.
struct VerboseRecord {
  using Line = ShortString<50>;
  std::array<Line, 4> lines;
};

using StatusBytes = std::span<const std::uint8_t, kStatusRecordSize>;
using FileBaseBytes = std::span<const std::uint8_t, kFileBaseRecordSize>;
using FileEntryBytes = std::span<const std::uint8_t, kFileEntryRecordSize>;
using VerboseBytes = std::span<const std::uint8_t, kVerboseRecordSize>;

/// The data directory (its length byte and that many characters) and the two column switches
/// at 2707 and 2708.
StatusRecord decodeStatusRecord(StatusBytes bytes);
FileBaseRecord decodeFileBaseRecord(FileBaseBytes bytes);
FileEntryRecord decodeFileEntryRecord(FileEntryBytes bytes);
VerboseRecord decodeVerboseRecord(VerboseBytes bytes);
/// The header (record 0) of a directory file: the number of entries it claims, unchecked.
std::int16_t decodeEntryCount(FileEntryBytes bytes);

}  // namespace veldir
