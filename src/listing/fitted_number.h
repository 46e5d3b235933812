#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace veldir {

/// "00", "01" up to "99", end to end.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

/// Writes value's decimal text in the Width bytes at out, from the left: blanks after it where it
/// is shorter, its first Width characters where it is longer. What fitToWidth(intToText(value),
/// Width) gives, without a Text: the size column's numbers, once or twice per entry.
template <std::size_t Width>
inline void putFittedNumber(char* out, std::int32_t value) {
  // "-2147483648", the longest text, ends at kEnd; Width blanks follow it, so that the Width
  // bytes from its start are one copy of fixed size whatever its length.
  constexpr std::size_t kEnd = 11;
  static_assert(Width >= 1 && Width <= kEnd);
  char text[kEnd + Width];
  std::memset(text + kEnd, ' ', Width);
  char* start = text + kEnd;
  // The magnitude in 32 unsigned bits: INT32_MIN's too.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Two digits a step: a byte-form size has seven.
  for (; magnitude >= 100; magnitude /= 100) {
    start -= 2;
    std::memcpy(start, kDigitPairs.data() + 2 * (magnitude % 100), 2);
  }
  if (magnitude >= 10) {
    start -= 2;
    std::memcpy(start, kDigitPairs.data() + 2 * magnitude, 2);
  } else {
    *--start = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--start = '-';
  std::memcpy(out, start, Width);
}

}  // namespace veldir
