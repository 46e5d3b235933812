#include "names/board_name_text.h"

#include <cstdint>

#include "base/cp437.h"

namespace veldir {

namespace {

/// True for the second and later bytes of a UTF-8 character.
bool continuesCharacter(char c) {
  return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string systemFormOf(std::string_view formed) {
  std::string name;
  systemFormIn(formed, name);
  return name;
}

std::string_view systemFormIn(std::string_view formed, std::string& buffer) {
  // ASCII as it stands (separators, the drive's colon and byte 0 included); each byte above it
  // as the character code page 437 gives it.
  buffer.clear();
  buffer.reserve(formed.size());
  for (const char c : formed) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      buffer += c;
    } else {
      buffer.append(cp437Glyph(byte));
    }
  }
  return buffer;
}

std::string boardFormOf(std::string_view systemForm) {
  std::string bytes;
  bytes.reserve(systemForm.size());
  std::size_t at = 0;
  while (at < systemForm.size()) {
    const auto lead = static_cast<std::uint8_t>(systemForm[at]);
    if (lead < 0x80) {
      bytes += systemForm[at++];
      continue;
    }
    // One UTF-8 character: its length from the lead byte, matched against the glyphs.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string_view character = systemForm.substr(at, length);
    char found = '?';
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
      if (cp437Glyph(static_cast<std::uint8_t>(byte)) == character) {
        found = static_cast<char>(byte);
        break;
      }
    }
    bytes += found;
    at += character.size();
  }
  return bytes;
}

std::size_t boardCharacterCount(std::string_view systemForm) {
  std::size_t count = 0;
  for (const char c : systemForm)
    if (!continuesCharacter(c)) ++count;
  return count;
}

std::size_t boardCharactersSize(std::string_view systemForm, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t taken = 0; at < systemForm.size(); ++at) {
    if (continuesCharacter(systemForm[at])) continue;
    if (taken == count) break;
    ++taken;
  }
  return at;
}

bool endsWithSystemSeparator(std::string_view systemForm) {
  return systemForm.ends_with('/') || systemForm.ends_with('\\');
}

}  // namespace veldir
