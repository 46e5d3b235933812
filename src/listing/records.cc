#include "listing/records.h"

#include <string_view>

namespace veldir {

namespace {

// Field offsets within the records.
constexpr std::size_t kBaseName = 0;
constexpr std::size_t kBaseFileName = 41;
constexpr std::size_t kBaseFlags = 163;
constexpr std::size_t kBaseAccessCondition = 164;

constexpr std::size_t kEntryFileName = 0;
constexpr std::size_t kEntryDescription = 13;
constexpr std::size_t kEntryPoints = 74;
constexpr std::size_t kEntryBlocks = 79;
constexpr std::size_t kHeaderEntryCount = 79;  // the header's count shares the entry's blocks
constexpr std::size_t kEntryVerboseIndex = 131;
constexpr std::size_t kEntryFlags = 135;

constexpr std::uint8_t kNoRatioBit = 1;
constexpr std::uint8_t kNotValidatedBit = 1;
constexpr std::uint8_t kOfflineBit = 2;
constexpr std::uint8_t kResumeLaterBit = 4;

/// The capacity of a string field of a record.
template <typename Field>
constexpr std::size_t kCapacityOf = Field::kCapacity;

// Every string field is as wide as its capacity, so readString may copy it whole.
static_assert(kBaseName + 1 + kCapacityOf<decltype(FileBaseRecord::name)> <= kBaseFileName);
static_assert(kBaseFileName + 1 + kCapacityOf<decltype(FileBaseRecord::fileName)> <= kBaseFlags);
static_assert(kBaseAccessCondition + 1 + kCapacityOf<decltype(FileBaseRecord::accessCondition)> <=
              kFileBaseRecordSize);
static_assert(kEntryFileName + 1 + kCapacityOf<decltype(FileEntryRecord::fileName)> <=
              kEntryDescription);
static_assert(kEntryDescription + 1 + kCapacityOf<decltype(FileEntryRecord::description)> <=
              kEntryPoints);
static_assert(VerboseRecord::kLines * VerboseRecord::kLineWidth <= kVerboseRecordSize);

/// Sets text to the string whose length byte is at field; a length past the capacity is cut to
/// it. The field's Capacity bytes are copied whole (a copy of fixed size) straight into text:
/// once per entry and line, so no temporary is built and copied again.
template <std::size_t Capacity>
void readString(ShortString<Capacity>& text, const std::uint8_t* field) {
  text.assignField(field + 1, field[0]);
}

std::int16_t int16At(const std::uint8_t* field) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(field[0] | (field[1] << 8)));
}

std::int32_t int32At(const std::uint8_t* field) {
  const std::uint32_t value = std::uint32_t{field[0]} | (std::uint32_t{field[1]} << 8) |
                              (std::uint32_t{field[2]} << 16) | (std::uint32_t{field[3]} << 24);
  return static_cast<std::int32_t>(value);
}

}  // namespace

StatusRecord decodeStatusRecord(StatusBytes bytes) {
  constexpr std::size_t kSizeColumnFlagOffset = 2707;
  constexpr std::size_t kPointsColumnFlagOffset = 2708;
  StatusRecord status;
  status.dataPath.assign(
      std::string_view(reinterpret_cast<const char*>(bytes.data() + 1), bytes[0]));
  status.sizeColumnFlag = bytes[kSizeColumnFlagOffset] != 0;
  status.pointsColumnFlag = bytes[kPointsColumnFlagOffset] != 0;
  return status;
}

FileBaseRecord decodeFileBaseRecord(FileBaseBytes bytes) {
  const std::uint8_t* b = bytes.data();
  FileBaseRecord base;
  readString(base.name, b + kBaseName);
  readString(base.fileName, b + kBaseFileName);
  base.noRatio = (b[kBaseFlags] & kNoRatioBit) != 0;
  readString(base.accessCondition, b + kBaseAccessCondition);
  return base;
}

FileEntryRecord decodeFileEntryRecord(FileEntryBytes bytes) {
  const std::uint8_t* b = bytes.data();
  FileEntryRecord entry;
  readString(entry.fileName, b + kEntryFileName);
  readString(entry.description, b + kEntryDescription);
  entry.filePoints = int16At(b + kEntryPoints);
  entry.blocks = int16At(b + kEntryBlocks);
  entry.verboseIndex = int32At(b + kEntryVerboseIndex);
  const std::uint8_t flags = b[kEntryFlags];
  entry.notValidated = (flags & kNotValidatedBit) != 0;
  entry.offline = (flags & kOfflineBit) != 0;
  entry.resumeLater = (flags & kResumeLaterBit) != 0;
  return entry;
}

std::int16_t decodeEntryCount(FileEntryBytes bytes) {
  return int16At(bytes.data() + kHeaderEntryCount);
}

}  // namespace veldir
