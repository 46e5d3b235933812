#include "support/json_syntax.h"

#include <cstddef>

namespace veldir::testing {

namespace {

/// A recursive-descent reader that only says whether the text is valid.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::string check() {
    skipSpace();
    if (!value()) return failure();
    skipSpace();
    if (at_ != text_.size()) return "text after the value at " + std::to_string(at_);
    return "";
  }

 private:
  std::string failure() const { return "not JSON at offset " + std::to_string(at_); }
  bool more() const { return at_ < text_.size(); }
  char peek() const { return more() ? text_[at_] : '\0'; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  void skipSpace() {
    while (more() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t'))
      ++at_;
  }
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool value() {
    switch (peek()) {
      case '{':
        return object();
      case '[':
        return array();
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool object() {
    eat('{');
    skipSpace();
    if (eat('}')) return true;
    do {
      skipSpace();
      if (!string()) return false;
      skipSpace();
      if (!eat(':')) return false;
      skipSpace();
      if (!value()) return false;
      skipSpace();
    } while (eat(','));
    return eat('}');
  }

  bool array() {
    eat('[');
    skipSpace();
    if (eat(']')) return true;
    do {
      skipSpace();
      if (!value()) return false;
      skipSpace();
    } while (eat(','));
    return eat(']');
  }

  bool string() {
    if (!eat('"')) return false;
    while (more()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      const char escaped = peek();
      ++at_;
      if (escaped == 'u') {
        for (int k = 0; k < 4; ++k) {
          if (!isHex(peek())) return false;
          ++at_;
        }
      } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  static bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }
  bool digits() {
    const std::size_t start = at_;
    while (peek() >= '0' && peek() <= '9')
      ++at_;
    return at_ > start;
  }

  bool number() {
    eat('-');
    if (eat('0')) {
      if (peek() >= '0' && peek() <= '9') return false;
    } else if (!digits()) {
      return false;
    }
    if (eat('.') && !digits()) return false;
    if (eat('e') || eat('E')) {
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string jsonSyntaxError(std::string_view text) {
  return JsonReader(text).check();
}

}  // namespace veldir::testing
