#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace veldir {

/// A byte string of at most Capacity characters, the form of every text the board stores and of
/// the texts the program works on. Storing or growing it past its capacity keeps the first
/// Capacity characters: that cut is part of the behaviour, not an error.
/// Positions taken by `at`, `insert`, `erase`, `substr` and `find` count from 1, as the board's
/// texts do.
template <std::size_t Capacity>
class ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255, "a length byte holds at most 255");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  constexpr ShortString() = default;
  ShortString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose
  ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT
  template <std::size_t Other>
  explicit ShortString(const ShortString<Other>& other) : ShortString(other.view()) {}

  void assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.data(), length_, chars_.data());
  }

  /// Sets the text to the first length bytes (at most Capacity) of field, copying all Capacity
  /// bytes of it, a copy of fixed size: for decoders whose field is that wide. The bytes past
  /// the text are kept but are not part of it.
  void assignField(const std::uint8_t* field, std::size_t length) {
    std::memcpy(chars_.data(), field, Capacity);
    length_ = static_cast<std::uint8_t>(std::min(length, Capacity));
  }

  /// The whole storage: the text's bytes, then Capacity - length() bytes that are not part of
  /// it. For copying a text at its full, fixed size and counting only length() of it.
  const std::array<char, Capacity>& storage() const { return chars_; }

  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }

  /// The byte at 1-based position; 0 outside the text.
  unsigned char at(std::size_t position) const {
    return position >= 1 && position <= length_ ? static_cast<unsigned char>(chars_[position - 1])
                                                : 0;
  }

  /// Sets the byte at 1-based position; a position outside the text changes nothing.
  void set(std::size_t position, char c) {
    if (position >= 1 && position <= length_) chars_[position - 1] = c;
  }

  /// Appends, keeping the first Capacity characters.
  void append(std::string_view text) {
    const std::size_t room = Capacity - length_;
    const std::size_t n = std::min(room, text.size());
    std::copy_n(text.data(), n, chars_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }
  void append(char c) { append(std::string_view(&c, 1)); }

  /// Inserts text before the 1-based position (length + 1 appends); the result is cut to
  /// capacity. A position past length + 1 appends. Works in a local buffer, so text may be a
  /// view of this string, and nothing is allocated.
  void insert(std::size_t position, std::string_view text) {
    if (position < 1) position = 1;
    if (position > length_ + std::size_t{1}) position = length_ + std::size_t{1};
    std::array<char, Capacity> joined{};
    std::size_t n = 0;
    const auto put = [&joined, &n](std::string_view part) {
      const std::size_t k = std::min(part.size(), Capacity - n);
      std::copy_n(part.data(), k, joined.data() + n);
      n += k;
    };
    put(view().substr(0, position - 1));
    put(text);
    put(view().substr(position - 1));
    chars_ = joined;
    length_ = static_cast<std::uint8_t>(n);
  }
  void insert(std::size_t position, char c) { insert(position, std::string_view(&c, 1)); }

  /// Deletes count characters from the 1-based position, or up to the end when fewer remain.
  void erase(std::size_t position, std::size_t count) {
    if (position < 1 || position > length_ || count == 0) return;
    const std::size_t start = position - 1;
    const std::size_t n = std::min<std::size_t>(count, length_ - start);
    std::copy(chars_.begin() + static_cast<std::ptrdiff_t>(start + n), chars_.begin() + length_,
              chars_.begin() + static_cast<std::ptrdiff_t>(start));
    length_ = static_cast<std::uint8_t>(length_ - n);
  }

  /// 1-based position of the first occurrence of needle, or 0 when there is none.
  std::size_t find(std::string_view needle) const {
    const std::size_t p = view().find(needle);
    return p == std::string_view::npos ? 0 : p + 1;
  }

  /// The count characters from the 1-based position, fewer where the text ends first; empty
  /// when the position is past the end. A position of 0 counts as 1.
  ShortString substr(std::size_t position, std::size_t count) const {
    if (position < 1) position = 1;
    ShortString part;
    if (position <= length_) part.assign(view().substr(position - 1, count));
    return part;
  }

  /// Keeps the first length characters (no change when the text is not longer).
  void truncate(std::size_t length) {
    if (length < length_) length_ = static_cast<std::uint8_t>(length);
  }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, Capacity> chars_{};
};

/// The texts of the common routines and the access evaluator.
using Text = ShortString<160>;
/// File lines, messages and command-line arguments.
using LineText = ShortString<255>;

}  // namespace veldir
