#pragma once

#include <cstddef>
#include <string_view>

namespace veldir {

// Colour codes inside a text: a code byte and the byte right after it, which is the code's
// value whatever it is (a code byte included). Which bytes start a code depends on who reads
// the text, so each reader names its own set; the cutting of a text into codes and plain bytes
// is the same for all of them and is done here only.

/// The code byte that sets the foreground to the byte after it.
inline constexpr char kColourCode = 3;
/// The code byte that sets the background to the byte after it (on the screen's colour text).
inline constexpr char kBackgroundCode = 2;

/// The code bytes of a base's name, where the list and the screen leave the codes out or draw
/// their colours: byte 3 only (byte 2 and "^" are text there).
inline constexpr std::string_view kNameCodes{&kColourCode, 1};
/// The code bytes of a text written to the screen in colour: byte 2 and byte 3.
inline constexpr std::string_view kScreenCodes = "\x02\x03";
/// The code bytes that a text's width on screen leaves out: byte 3 and "^" (byte 2 is text).
inline constexpr std::string_view kWidthCodes = "\x03^";

/// One piece of a text cut at its colour codes.
struct CodedTextPiece {
  enum class Kind {
    kText,       ///< bytes that start no code, all of them up to the next code or the end
    kCode,       ///< a code byte and the byte after it, its value
    kCodeAtEnd,  ///< a code byte in the text's last position, with no value after it
  };
  Kind kind = Kind::kText;
  /// The piece's bytes as they stand in the text: the plain bytes, or the code byte (and its
  /// value).
  std::string_view bytes;
  /// For kCode and kCodeAtEnd: the code byte.
  char code = 0;
  /// For kCode: the byte after the code byte.
  unsigned char value = 0;
};

/// Reads a text piece by piece, in order: the runs of plain bytes (never empty) and the colour
/// codes, a code being any byte of codeBytes with the byte after it. The pieces' bytes, joined,
/// are the whole text. Reads nothing but the text it was given, which must outlive it.
class ColourCodeReader {
 public:
  ColourCodeReader(std::string_view text, std::string_view codeBytes)
      : text_(text), codeBytes_(codeBytes) {}

  /// Puts the next piece into piece and returns true; returns false when the text is used up.
  bool next(CodedTextPiece& piece) {
    if (at_ >= text_.size()) return false;
    const std::size_t start = at_;
    if (!isCode(text_[start])) {
      while (at_ < text_.size() && !isCode(text_[at_]))
        ++at_;
      piece = {CodedTextPiece::Kind::kText, text_.substr(start, at_ - start)};
      return true;
    }
    if (start + 1 == text_.size()) {
      at_ = text_.size();
      piece = {CodedTextPiece::Kind::kCodeAtEnd, text_.substr(start, 1), text_[start]};
      return true;
    }
    at_ = start + 2;
    piece = {CodedTextPiece::Kind::kCode, text_.substr(start, 2), text_[start],
             static_cast<unsigned char>(text_[start + 1])};
    return true;
  }

 private:
  bool isCode(char byte) const { return codeBytes_.find(byte) != std::string_view::npos; }

  std::string_view text_;
  std::string_view codeBytes_;
  std::size_t at_ = 0;
};

}  // namespace veldir
