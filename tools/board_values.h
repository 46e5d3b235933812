#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veldir {

// The board as plain values: what the board builder writes. Texts are bytes (code page 437),
// copied unchanged; a text longer than its field keeps the first characters that fit. Every
// text field has an optional raw length byte: when set, it is stored instead of the text's
// length (a damaged record), while the characters stored are still the text cut to the field.
// Every member has an initialiser, so designated initialisers may leave any of them out.

/// One file of a base: one record of the base's directory file.
struct EntrySpec {
  static constexpr std::size_t kRecordSize = 146;
  static constexpr std::size_t kFileNameCapacity = 12;
  static constexpr std::size_t kDescriptionCapacity = 60;
  static constexpr std::uint8_t kNotValidated = 1;
  static constexpr std::uint8_t kOffline = 2;
  static constexpr std::uint8_t kResumeLater = 4;

  std::string fileName{};
  std::string description{};
  /// Stored as signed 16-bit: the low 16 bits are kept (40000 reads back as negative).
  int filePoints = 0;
  /// The size in blocks of 128 bytes; stored as signed 16-bit like filePoints.
  int blocks = 0;
  /// Record number in verbose.dat, or -1 for none.
  std::int32_t verboseIndex = -1;
  /// kNotValidated, kOffline, kResumeLater; the other bits are stored as given.
  std::uint8_t flags = 0;
  std::optional<std::uint8_t> fileNameLength{};
  std::optional<std::uint8_t> descriptionLength{};

  friend bool operator==(const EntrySpec&, const EntrySpec&) = default;
};

/// One file base: one record of uploads.dat and the base's directory file.
struct BaseSpec {
  static constexpr std::size_t kRecordSize = 237;
  static constexpr std::size_t kNameCapacity = 40;
  static constexpr std::size_t kFileNameCapacity = 121;
  static constexpr std::size_t kAccessConditionCapacity = 72;
  static constexpr std::uint8_t kNoRatio = 1;

  /// The display name; may carry colour codes (byte 3 and a colour byte).
  std::string name{};
  /// The directory file's name without ".dir".
  std::string fileName{};
  /// kNoRatio; the other bits are stored as given.
  std::uint8_t flags = 0;
  std::string accessCondition{};
  /// The header's entry count (stored as signed 16-bit); unset: the number of entries.
  std::optional<int> headerCount{};
  std::vector<EntrySpec> entries{};
  /// False: the directory file is missing from the board.
  bool writeDirectory = true;
  std::optional<std::uint8_t> nameLength{};
  std::optional<std::uint8_t> fileNameLength{};
  std::optional<std::uint8_t> accessConditionLength{};

  friend bool operator==(const BaseSpec&, const BaseSpec&) = default;
};

/// One extended description: one record of verbose.dat.
struct VerboseSpec {
  static constexpr std::size_t kRecordSize = 204;
  static constexpr std::size_t kLineCapacity = 50;

  std::array<std::string, 4> lines{};
  std::array<std::optional<std::uint8_t>, 4> lineLengths{};

  friend bool operator==(const VerboseSpec&, const VerboseSpec&) = default;
};

// Damage applied to the written files, in order, after every file has been encoded. A file is
// named by its path relative to the board folder ("data/GENERAL.dir"; a "\" counts as "/") and
// must be one the board writes (or a file an earlier rename produced).

/// Overwrites bytes at an offset; a file shorter than the patch grows with zero bytes first.
struct PatchDamage {
  std::string file{};
  std::uint64_t offset = 0;
  std::string bytes{};

  friend bool operator==(const PatchDamage&, const PatchDamage&) = default;
};

/// Sets the file's size: a longer file is cut, a shorter one grows with zero bytes.
struct TruncateDamage {
  std::string file{};
  std::uint64_t size = 0;

  friend bool operator==(const TruncateDamage&, const TruncateDamage&) = default;
};

/// Adds bytes at the end, for example a trailing partial record.
struct AppendDamage {
  std::string file{};
  std::string bytes{};

  friend bool operator==(const AppendDamage&, const AppendDamage&) = default;
};

/// Leaves the file out of the board (and deletes it from the folder if it is there).
struct RemoveDamage {
  std::string file{};

  friend bool operator==(const RemoveDamage&, const RemoveDamage&) = default;
};

/// Writes the file under another path relative to the folder (for letter-case and 8.3 names).
struct RenameDamage {
  std::string file{};
  std::string to{};

  friend bool operator==(const RenameDamage&, const RenameDamage&) = default;
};

using Damage = std::variant<PatchDamage, TruncateDamage, AppendDamage, RemoveDamage, RenameDamage>;

/// A whole board: status.dat, uploads.dat, verbose.dat and the bases' directory files.
struct BoardSpec {
  static constexpr std::size_t kStatusRecordSize = 5666;
  static constexpr std::size_t kDataPathCapacity = 255;

  /// Put in front of every data file's name. Stored literally; the files are written where
  /// the path would put them with "\" read as "/".
  std::string dataPath{};
  std::optional<std::uint8_t> dataPathLength{};
  std::uint8_t sizeColumnFlag = 0;
  std::uint8_t pointsColumnFlag = 0;
  std::vector<BaseSpec> bases{};
  /// Records of verbose.dat, numbered from 0.
  std::vector<VerboseSpec> verbose{};
  std::vector<Damage> damage{};

  friend bool operator==(const BoardSpec&, const BoardSpec&) = default;
};

}  // namespace veldir
