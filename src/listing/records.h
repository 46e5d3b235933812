#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

/// An extended description where it lies in verbose.dat's bytes, nothing copied out: four
/// lines of 51 bytes each, a length byte and 50 characters; an empty line ends it. Good as long
/// as the bytes are (a RecordFile's buffer: until its next read). Made with no bytes, it has no
/// lines.
class VerboseRecord {
 public:
  static constexpr std::size_t kLines = 4;
  static constexpr std::size_t kLineCapacity = 50;
  static constexpr std::size_t kLineWidth = 1 + kLineCapacity;

  VerboseRecord() = default;
  explicit VerboseRecord(std::span<const std::uint8_t, kVerboseRecordSize> bytes)
      : bytes_(bytes.data()) {}

  /// Line i (from 0, below kLines): its text, a length past 50 cut to 50; empty for a record
  /// with no bytes.
  std::string_view line(std::size_t i) const {
    if (bytes_ == nullptr) return {};
    const std::uint8_t* field = bytes_ + i * kLineWidth;
    return {reinterpret_cast<const char*>(field + 1),
            field[0] < kLineCapacity ? field[0] : kLineCapacity};
  }
  /// Line i's 50 characters, those past its text included: for a copy of fixed size that is
  /// counted at line(i)'s length. Only for a record made from bytes.
  const char* lineField(std::size_t i) const {
    return reinterpret_cast<const char*>(bytes_ + i * kLineWidth + 1);
  }

 private:
  const std::uint8_t* bytes_ = nullptr;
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
/// The record's lines where they lie in bytes (VerboseRecord: a view, no copy).
inline VerboseRecord decodeVerboseRecord(VerboseBytes bytes) {
  return VerboseRecord(bytes);
}
/// The header (record 0) of a directory file: the number of entries it claims, unchecked.
std::int16_t decodeEntryCount(FileEntryBytes bytes);

}  // namespace veldir
