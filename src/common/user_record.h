#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/short_string.h"

namespace veldir {

/// The fields of the board's user record that access conditions read. The program never reads
/// a user file: the one record in memory is the reference user that start-up builds.
struct UserRecord {
  /// mm/dd/yy.
  ShortString<8> birthDate;
  /// Flag numbers 0 to 23: flag k is bit (k mod 8) of byte (k div 8).
  std::array<std::uint8_t, 3> letterFlags{};
  /// Characters "@" (64) to "_" (95): code c is bit (c mod 8) of byte (c div 8 - 8).
  std::array<std::uint8_t, 4> arFlags{};
  std::uint8_t sex = 0;
  std::int16_t points = 0;
  std::uint8_t sl = 0;
  std::uint8_t dsl = 0;
  /// The age the user was described with, where it was: a two-digit birth year cannot hold
  /// every age, so the "A" test compares this one when it is there.
  std::optional<std::int16_t> givenAge;

  /// Adds AR flag c; characters outside 64 to 95 are not flags and change nothing.
  void addArFlag(unsigned char c) {
    if (c >= 64 && c <= 95) arFlags[c / 8 - 8] |= static_cast<std::uint8_t>(1u << (c % 8));
  }
  bool hasArFlag(unsigned char c) const {
    return c >= 64 && c <= 95 && (arFlags[c / 8 - 8] & (1u << (c % 8))) != 0;
  }
  bool hasLetterFlag(int k) const {
    return k >= 0 && k <= 23 &&
           (letterFlags[static_cast<std::size_t>(k / 8)] & (1u << (k % 8))) != 0;
  }
};

}  // namespace veldir
