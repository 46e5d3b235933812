// Feeds arbitrary bytes to the record decoders (a base of uploads.dat, a directory file's header
// and entry, an extended description, the status record). The first byte picks the decoder; the
// rest, cut or padded with zero bytes to the record's size, is the record, held in a buffer of
// exactly that size so the sanitizer sees any read outside it. Each field decoded must be the
// bytes where the field lies, a text no longer than its field.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz_check.h"
#include "listing/records.h"

namespace veldir {
namespace {

using fuzzing::require;

/// The record's bytes in a heap block of exactly size bytes.
std::unique_ptr<std::uint8_t[]> recordOf(const std::uint8_t* data, std::size_t available,
                                         std::size_t size) {
  auto record = std::make_unique<std::uint8_t[]>(size);
  for (std::size_t i = 0; i < size && i < available; ++i)
    record[i] = data[i];
  return record;
}

/// The field's characters: its length byte, cut to capacity, of them.
std::string_view fieldText(const std::uint8_t* field, std::size_t capacity) {
  const std::size_t length = field[0] < capacity ? field[0] : capacity;
  return {reinterpret_cast<const char*>(field + 1), length};
}

/// True when text is the field's characters.
template <std::size_t Capacity>
bool isField(const ShortString<Capacity>& text, const std::uint8_t* field) {
  return text.view() == fieldText(field, Capacity);
}

std::int16_t int16At(const std::uint8_t* b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}

void checkBase(const std::uint8_t* b) {
  const FileBaseRecord base = decodeFileBaseRecord(FileBaseBytes(b, kFileBaseRecordSize));
  require(isField(base.name, b), "base name");
  require(isField(base.fileName, b + 41), "base file name");
  require(base.noRatio == ((b[163] & 1) != 0), "noRatio flag");
  require(isField(base.accessCondition, b + 164), "access condition");
}

void checkEntry(const std::uint8_t* b) {
  const FileEntryBytes bytes(b, kFileEntryRecordSize);
  const FileEntryRecord entry = decodeFileEntryRecord(bytes);
  require(isField(entry.fileName, b), "entry file name");
  require(isField(entry.description, b + 13), "description");
  require(entry.filePoints == int16At(b + 74), "points");
  require(entry.blocks == int16At(b + 79), "blocks");
  require(entry.blocks == decodeEntryCount(bytes), "the header count shares the blocks");
  const auto index = static_cast<std::uint32_t>(entry.verboseIndex);
  require(index == (std::uint32_t{b[131]} | (std::uint32_t{b[132]} << 8) |
                    (std::uint32_t{b[133]} << 16) | (std::uint32_t{b[134]} << 24)),
          "extended-description index");
  require(entry.notValidated == ((b[135] & 1) != 0) && entry.offline == ((b[135] & 2) != 0) &&
              entry.resumeLater == ((b[135] & 4) != 0),
          "entry flags");
}

void checkVerbose(const std::uint8_t* b) {
  const VerboseRecord record = decodeVerboseRecord(VerboseBytes(b, kVerboseRecordSize));
  for (std::size_t i = 0; i < VerboseRecord::kLines; ++i) {
    require(record.line(i) == fieldText(b + 51 * i, 50), "extended line");
  }
}

void checkStatus(const std::uint8_t* b) {
  const StatusRecord status = decodeStatusRecord(StatusBytes(b, kStatusRecordSize));
  require(status.dataPath.view() == std::string_view(reinterpret_cast<const char*>(b + 1), b[0]),
          "data path");
  require(status.sizeColumnFlag == (b[2707] != 0) && status.pointsColumnFlag == (b[2708] != 0),
          "column switches");
}

}  // namespace
}  // namespace veldir

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldir;
  if (size == 0) return 0;
  const std::uint8_t* record = data + 1;
  const std::size_t available = size - 1;
  switch (data[0] % 4) {
    case 0:
      checkBase(recordOf(record, available, kFileBaseRecordSize).get());
      break;
    case 1:
      checkEntry(recordOf(record, available, kFileEntryRecordSize).get());
      break;
    case 2:
      checkVerbose(recordOf(record, available, kVerboseRecordSize).get());
      break;
    default:
      checkStatus(recordOf(record, available, kStatusRecordSize).get());
      break;
  }
  return 0;
}
