/*
 * Parses a JSON text into a tree of values, or reports the first error and the byte where reading
 * stopped. parse() reads one value and requires that only white space follows it; readValue()
 * picks the reader by the first character, and the object and array readers call it again for what
 * they hold. They share the position at_ and the message error_, and a false result ends the whole
 * parse.
 */
#include "support/json_value.h"

#include <cstddef>
#include <cstdint>

#include "support/utf8_text.h"

namespace veldir::testing {

namespace {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  ParsedJson parse() {
    ParsedJson parsed;
    JsonValue value;
    skipSpace();
    if (!readValue(value, 0)) {
      parsed.error = error_ + " at byte " + std::to_string(at_);
      return parsed;
    }
    skipSpace();
    if (at_ != text_.size()) {
      parsed.error = "text after the value at byte " + std::to_string(at_);
      return parsed;
    }
    parsed.value = std::move(value);
    return parsed;
  }

 private:
  // Keeps the first message: when a bad escape in a key makes readObject() fail as well, the
  // escape is what gets reported.
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  bool more() const { return at_ < text_.size(); }
  char peek() const { return more() ? text_[at_] : '\0'; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  // Checks only these letters. In "truex" the word passes and the x is refused by whoever reads
  // on, parse() or the enclosing object or array.
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return fail("not JSON");
    at_ += w.size();
    return true;
  }
  void skipSpace() {
    while (more() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t'))
      ++at_;
  }

  bool readValue(JsonValue& value, int depth) {
    // Bounds the recursion, and with it the stack. The outermost value has depth 0, so 65 arrays
    // can nest and a value inside the innermost one fails.
    if (depth > 64) return fail("nested too deep");
    switch (peek()) {
      case '{':
        value.kind = JsonValue::Kind::kObject;
        return readObject(value, depth);
      case '[':
        value.kind = JsonValue::Kind::kArray;
        return readArray(value, depth);
      case '"':
        value.kind = JsonValue::Kind::kString;
        return readString(value.text);
      case 't':
        value.kind = JsonValue::Kind::kBoolean;
        value.boolean = true;
        return word("true");
      case 'f':
        value.kind = JsonValue::Kind::kBoolean;
        return word("false");
      case 'n':
        // Sets nothing in value, so callers must pass a newly made one, as parse(), readObject()
        // and readArray() do.
        return word("null");
      default:
        value.kind = JsonValue::Kind::kNumber;
        return readNumber(value.text);
    }
  }

  bool readObject(JsonValue& value, int depth) {
    eat('{');
    skipSpace();
    if (eat('}')) return true;
    do {
      skipSpace();
      std::string key;
      if (peek() != '"' || !readString(key)) return fail("an object key that is no string");
      if (value.get(key)) return fail("the key \"" + key + "\" twice");
      skipSpace();
      if (!eat(':')) return fail("no : after a key");
      skipSpace();
      JsonValue member;
      if (!readValue(member, depth + 1)) return false;
      // Key and value are added together, since get() pairs them by index.
      value.keys.push_back(std::move(key));
      value.values.push_back(std::move(member));
      skipSpace();
    } while (eat(','));
    return eat('}') || fail("an object that does not end");
  }

  bool readArray(JsonValue& value, int depth) {
    eat('[');
    skipSpace();
    if (eat(']')) return true;
    do {
      skipSpace();
      JsonValue item;
      // After a comma a value must follow, so in "[1,]" the "]" reaches readNumber() and is
      // refused.
      if (!readValue(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      skipSpace();
    } while (eat(','));
    return eat(']') || fail("an array that does not end");
  }

  bool hex4(char32_t& c) {
    c = 0;
    for (int k = 0; k < 4; ++k) {
      const char d = peek();
      int v = -1;
      if (d >= '0' && d <= '9') v = d - '0';
      if (d >= 'a' && d <= 'f') v = d - 'a' + 10;
      if (d >= 'A' && d <= 'F') v = d - 'A' + 10;
      if (v < 0) return fail("a \\u escape without four hexadecimal digits");
      c = c * 16 + static_cast<char32_t>(v);
      ++at_;
    }
    return true;
  }

  /// One UTF-8 character of a string, copied to out.
  bool utf8Character(std::string& out) {
    const std::size_t start = at_;
    char32_t c = 0;
    if (!readUtf8(text_, at_, c)) return fail("not UTF-8");
    out.append(text_.substr(start, at_ - start));
    return true;
  }

  bool readString(std::string& out) {
    if (!eat('"')) return fail("no string");
    while (more()) {
      // Unsigned, because where char is signed a byte from 0x80 up would be negative and be taken
      // for a control character below.
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return fail("a control character in a string");
      if (c >= 0x80) {
        if (!utf8Character(out)) return false;
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      const char escaped = peek();
      ++at_;
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          out += escaped;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t unit = 0;
          if (!hex4(unit)) return false;
          if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("a lone low surrogate");
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low = 0;
            if (!eat('\\') || !eat('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
              return fail("a high surrogate without its low one");
            }
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(out, unit);
          break;
        }
        default:
          return fail("an escape JSON does not have");
      }
    }
    return fail("a string that does not end");
  }

  bool digits(std::string& out) {
    const std::size_t start = at_;
    while (peek() >= '0' && peek() <= '9')
      out += text_[at_++];
    return at_ > start;
  }

  // Copies the number as it is spelled and converts nothing, so size and precision are not limited
  // here. "-12.5e+3" passes through the sign, the digits, the fraction and the exponent in turn;
  // "01", "1." and "1e" are refused.
  bool readNumber(std::string& out) {
    if (eat('-')) out += '-';
    if (eat('0')) {
      out += '0';
      if (peek() >= '0' && peek() <= '9') return fail("a number with a leading zero");
    } else if (!digits(out)) {
      return fail("not JSON");
    }
    if (eat('.')) {
      out += '.';
      if (!digits(out)) return fail("a fraction without digits");
    }
    if (peek() == 'e' || peek() == 'E') {
      out += text_[at_++];
      if (peek() == '+' || peek() == '-') out += text_[at_++];
      if (!digits(out)) return fail("an exponent without digits");
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

// Gives nullptr when the key is absent. The pointer leads into values, so adding to them can
// invalidate it.
const JsonValue* JsonValue::get(std::string_view key) const {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return &values[i];
  }
  return nullptr;
}

ParsedJson parseJson(std::string_view text) {
  return JsonParser(text).parse();
}

}  // namespace veldir::testing
