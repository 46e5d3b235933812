#include "common/text.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/colour_codes.h"

namespace veldir {

namespace {

/// The outcome of reading a whole text as a number: the value, or the 1-based position of the
/// first character that cannot continue the number.
struct NumberReading {
  bool ok = false;
  std::int64_t value = 0;
  std::size_t failPosition = 0;
};

/// The value of c as a digit of the base, or -1 when it is none.
int digitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hexadecimal) return -1;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/// Reads the whole text: blanks, an optional sign, then decimal digits or "$" and hexadecimal
/// digits, and nothing after them. A decimal value stops at 2147483647 and a hexadecimal one at
/// 32 bits: the digit that would go beyond is the failing position.
NumberReading readNumber(std::string_view text) {
  const auto failAt = [](std::size_t index) { return NumberReading{false, 0, index + 1}; };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hexadecimal = false;
  if (i < text.size() && text[i] == '$') {
    hexadecimal = true;
    ++i;
  }
  std::uint32_t magnitude = 0;
  std::size_t digits = 0;
  for (; i < text.size(); ++i) {
    const int digit = digitValue(text[i], hexadecimal);
    if (digit < 0) return failAt(i);
    const auto d = static_cast<std::uint32_t>(digit);
    if (hexadecimal) {
      // Only a set bit shifted out of the 32 fails; leading zeros never do.
      if ((magnitude >> 28) != 0) return failAt(i);
      magnitude = (magnitude << 4) | d;
    } else {
      if (magnitude > (2147483647u - d) / 10) return failAt(i);
      magnitude = magnitude * 10 + d;
    }
    ++digits;
  }
  // Empty, blanks only, a sign alone, "$" alone: fails after the last character.
  if (digits == 0) return failAt(text.size());
  // A hexadecimal value with the top bit set is a negative 32-bit number.
  const std::int64_t value =
      hexadecimal ? std::int64_t{static_cast<std::int32_t>(magnitude)} : std::int64_t{magnitude};
  return {true, negative ? -value : value, 0};
}

/// The low 16 bits of value, read as a signed number.
std::int16_t low16(std::int64_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

/// What textToInt reads of a text: the reading of the whole text, or of the text cut before
/// the position where that failed; not ok when neither holds a number.
NumberReading readLeadingNumber(std::string_view text) {
  NumberReading reading = readNumber(text);
  if (reading.ok) return reading;
  // Cut before the failing position and read the rest again.
  const std::string_view cut = text.substr(0, reading.failPosition - 1);
  if (cut.empty()) return NumberReading{};
  return readNumber(cut);
}

}  // namespace

std::int16_t textToInt(const Text& text) {
  const NumberReading reading = readLeadingNumber(text.view());
  return reading.ok ? low16(reading.value) : 0;
}

bool beginsWithNumber(const Text& text) {
  return readLeadingNumber(text.view()).ok;
}

Text intToText(std::int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return Text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

Text upperCaseText(const Text& text) {
  Text upper = text;
  for (std::size_t i = 1; i <= upper.length(); ++i) {
    const unsigned char c = upper.at(i);
    if (c >= 'a' && c <= 'z') upper.set(i, static_cast<char>(c - 'a' + 'A'));
  }
  return upper;
}

std::int16_t visibleLength(const Text& text) {
  // A code and its value count nothing; a code byte at the end, with no value, counts as a
  // character.
  int count = 0;
  ColourCodeReader reader(text.view(), kWidthCodes);
  for (CodedTextPiece piece; reader.next(piece);) {
    if (piece.kind != CodedTextPiece::Kind::kCode) count += static_cast<int>(piece.bytes.size());
  }
  return static_cast<std::int16_t>(count);
}

Text fitToWidth(const Text& text, std::int16_t width) {
  Text fitted = text;
  // Pad on the right, but never past the capacity: a width the text cannot reach stays unmet.
  while (visibleLength(fitted) < width && fitted.length() < Text::kCapacity) {
    fitted.append(' ');
  }
  if (visibleLength(fitted) > width) {
    // Cutting the second byte of a colour code makes the code byte count again, so the visible
    // length moves by one either way at each step; it reaches width or the text runs out.
    while (visibleLength(fitted) != width && !fitted.empty()) {
      fitted.truncate(fitted.length() - 1);
    }
  }
  return fitted;
}

}  // namespace veldir
