#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldir::testing {

/// A JSON value read by parseJson: strings decoded to UTF-8, numbers kept as their text.
struct JsonValue {
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  /// A number's text, or a string's characters.
  std::string text;
  std::vector<JsonValue> items;
  /// An object's members: the keys in order, and values[i] the value of keys[i].
  std::vector<std::string> keys;
  std::vector<JsonValue> values;

  /// The member of that key; null when the value is no object or has no such member.
  const JsonValue* get(std::string_view key) const;
  /// A number's value as an integer (its text must be one).
  long long integer() const { return std::stoll(text); }
};

/// A document read by parseJson: its value, or what is wrong and where.
struct ParsedJson {
  std::optional<JsonValue> value;
  std::string error;
};

/// Reads text strictly as one JSON value (RFC 8259): valid UTF-8 throughout, no raw control
/// character in a string, only the escapes of the standard, surrogate escapes only in pairs, no
/// key twice in one object, numbers in the standard's form; white space around the value.
ParsedJson parseJson(std::string_view text);

}  // namespace veldir::testing
