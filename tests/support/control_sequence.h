#pragma once

#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

namespace veldir {

/// An ECMA-48 control sequence (ESC [ parameters final): its numbers, whether each was given
/// (an empty one reads 0), and its final byte.
struct ControlSequence {
  std::vector<int> parameters{0};
  std::vector<bool> given{false};
  char final = 0;
};

/// Reads the control sequence that starts at bytes[at] (an ESC) and moves at past it; none, at
/// left where it stopped, when the bytes there are not one (no "[", or cut short). The one
/// parser of the sequences the tests read back: the renderer's output and tmux's capture.
inline std::optional<ControlSequence> readControlSequence(std::string_view bytes, std::size_t& at) {
  if (at + 1 >= bytes.size() || bytes[at] != '\x1b' || bytes[at + 1] != '[') return std::nullopt;
  at += 2;
  ControlSequence sequence;
  while (at < bytes.size() &&
         (std::isdigit(static_cast<unsigned char>(bytes[at])) || bytes[at] == ';')) {
    if (bytes[at] == ';') {
      sequence.parameters.push_back(0);
      sequence.given.push_back(false);
    } else {
      sequence.parameters.back() = sequence.parameters.back() * 10 + (bytes[at] - '0');
      sequence.given.back() = true;
    }
    ++at;
  }
  if (at >= bytes.size()) return std::nullopt;
  sequence.final = bytes[at++];
  return sequence;
}

}  // namespace veldir
