#pragma once

// The fields of a board's records read back by offset, for tests of what the board builder
// wrote.

#include <cstdint>
#include <string>
#include <string_view>

namespace veldir::testing {

inline unsigned byteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes.at(offset));
}

/// A signed 16-bit little-endian number.
inline int int16At(std::string_view bytes, std::size_t offset) {
  const unsigned value = byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8;
  return value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
}

/// A signed 32-bit little-endian number.
inline std::int32_t int32At(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= std::uint32_t{byteAt(bytes, offset + i)} << (8 * i);
  return static_cast<std::int32_t>(value);
}

/// The text of a length byte at offset and that many characters.
inline std::string textAt(std::string_view bytes, std::size_t offset) {
  return std::string(bytes.substr(offset + 1, byteAt(bytes, offset)));
}

/// How many bytes of [begin, end) are not 0.
inline std::size_t nonZeroBytes(std::string_view bytes, std::size_t begin, std::size_t end) {
  std::size_t count = 0;
  for (std::size_t i = begin; i < end; ++i)
    count += bytes.at(i) != '\0';
  return count;
}

}  // namespace veldir::testing
