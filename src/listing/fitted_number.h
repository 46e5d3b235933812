#pragma once

#include <array>
#include <bit>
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

/// Stores the Width low bytes of bytes at out, lowest first, on a little-endian machine: as at most
/// two stores straight from the register (overlapping where Width is no power of two).
template <std::size_t Width>
inline void storeLowBytes(char* out, std::uint64_t bytes) {
  static_assert(Width >= 1 && Width <= 8);
  if constexpr (Width == 8) {
    std::memcpy(out, &bytes, 8);
  } else if constexpr (Width > 4) {
    const auto low = static_cast<std::uint32_t>(bytes);
    const auto high = static_cast<std::uint32_t>(bytes >> (8 * (Width - 4)));
    std::memcpy(out, &low, 4);
    std::memcpy(out + Width - 4, &high, 4);
  } else if constexpr (Width == 4) {
    const auto low = static_cast<std::uint32_t>(bytes);
    std::memcpy(out, &low, 4);
  } else if constexpr (Width > 1) {
    const auto low = static_cast<std::uint16_t>(bytes);
    const auto high = static_cast<std::uint16_t>(bytes >> (8 * (Width - 2)));
    std::memcpy(out, &low, 2);
    std::memcpy(out + Width - 2, &high, 2);
  } else {
    *out = static_cast<char>(bytes);
  }
}

/// The text of value (0 to 99,999,999) fitted to Width (at most 8) as putFittedNumber writes it,
/// character i in bits 8i to 8i + 7: made without a branch, so that sizes of every length cost
/// the same. All eight digits are made, two at a time from two halves, and the leading zeros
/// shifted out.
inline std::uint64_t fittedTextOfEightDigits(std::uint32_t value) {
  const auto pair = [](std::uint32_t twoDigits) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(kDigitPairs[2 * twoDigits])) |
           static_cast<std::uint64_t>(static_cast<unsigned char>(kDigitPairs[2 * twoDigits + 1]))
               << 8;
  };
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  std::uint64_t text =
      pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 | pair(low % 100) << 48;
  const unsigned length = 1u + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000) +
                          (value >= 100000) + (value >= 1000000) + (value >= 10000000);
  text >>= 8 * (8 - length);
  // Blanks after the text: shifted in two steps, so that a text of eight leaves none.
  text |= (0x2020202020202020ull << (8 * length - 1)) << 1;
  return text;
}

/// Writes value's decimal text in the Width bytes at out, from the left: blanks after it where it
/// is shorter, its first Width characters where it is longer. What fitToWidth(intToText(value),
/// Width) gives, without a Text: the size column's numbers, once or twice per entry.
template <std::size_t Width>
inline void putFittedNumber(char* out, std::int32_t value) {
  // "-2147483648", the longest text, ends at kEnd; Width blanks follow it, so that the Width
  // bytes from its start are one copy of fixed size whatever its length.
  constexpr std::size_t kEnd = 11;
  static_assert(Width >= 1 && Width <= kEnd);
  if constexpr (Width <= 8 && std::endian::native == std::endian::little) {
    if (value >= 0 && value < 100000000) {
      storeLowBytes<Width>(out, fittedTextOfEightDigits(static_cast<std::uint32_t>(value)));
      return;
    }
  }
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
