#pragma once

#include <string_view>

#include "screen/console.h"

namespace veldir {

/// Writes a text that carries colour codes: byte 3 and the byte after it set the foreground to
/// that byte's value, byte 2 and the byte after it the background. Every other byte is written.
/// A code byte in the last position does nothing. Writes no line end.
void writeColourText(Console& console, std::string_view text);

}  // namespace veldir
