#pragma once

#include <cstdint>

#include "base/short_string.h"

namespace veldir {

// The number syntax of the whole program and the small text routines the other parts share.
// Every text taken or returned is a Text (capacity 160): longer inputs are cut on entry.

/// The number the text begins with, reduced to signed 16 bits; 0 when it begins with none.
/// Syntax: leading blanks, an optional sign, decimal digits or "$" and hexadecimal digits,
/// nothing after; a text that fails at position k is cut before k and read again.
std::int16_t textToInt(const Text& text);

/// True when textToInt finds a number at the start of the text (its value may be 0); false
/// when it gives 0 for want of one ("l30", "", "-", "$").
bool beginsWithNumber(const Text& text);

/// Decimal digits, "-" in front of a negative number; no fill, no grouping.
Text intToText(std::int32_t value);

/// "a" to "z" become "A" to "Z"; every other byte stays.
Text upperCaseText(const Text& text);

/// The length without colour codes: byte 3 or "^" with the byte after it counts 0 (a code byte
/// in the last position counts 1).
std::int16_t visibleLength(const Text& text);

/// Pads with blanks on the right up to visible width, or cuts characters from the right until
/// the visible length is width (or the text is empty). Pads no further than 160 characters.
Text fitToWidth(const Text& text, std::int16_t width);

}  // namespace veldir
