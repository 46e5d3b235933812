#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldir {

/// One word of a board description line.
struct DescriptionToken {
  enum class Kind {
    kString,  // "quoted text": text holds its bytes, escapes resolved
    kWord,    // a bare word: noratio, 300
    kOption,  // name=value: text holds the name, value the value (quoted or bare)
  };
  Kind kind = Kind::kWord;
  std::string text;
  std::string value;
};

/// Splits one line of a board description into its tokens, up to a "#" comment. Throws
/// BoardDescriptionError with the line number for an unterminated string or a bad escape.
std::vector<DescriptionToken> tokenizeDescriptionLine(std::string_view line, int lineNumber);

/// Reads a whole number: decimal with an optional sign, or hexadecimal after "0x". A number
/// too big for 64 bits gives INT64_MAX (or INT64_MIN), so any range check rejects it; a text
/// that is not a number gives nothing.
std::optional<std::int64_t> readDescriptionNumber(std::string_view text);

}  // namespace veldir
