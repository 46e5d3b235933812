#include "common/colour_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace veldir {
namespace {

/// The pieces of a text as "[plain bytes]", "{code byte as a number:value}" and "{code byte$}"
/// for a code at the end, checking on the way that the pieces' bytes join into the text.
std::string pieces(std::string_view text, std::string_view codeBytes) {
  std::string shown;
  std::string joined;
  ColourCodeReader reader(text, codeBytes);
  for (CodedTextPiece piece; reader.next(piece);) {
    joined += piece.bytes;
    const std::string code = std::to_string(static_cast<unsigned char>(piece.code));
    switch (piece.kind) {
      case CodedTextPiece::Kind::kText:
        EXPECT_FALSE(piece.bytes.empty()) << text;
        shown += "[" + std::string(piece.bytes) + "]";
        break;
      case CodedTextPiece::Kind::kCode:
        shown += "{" + code + ":" + std::to_string(piece.value) + "}";
        break;
      case CodedTextPiece::Kind::kCodeAtEnd:
        shown += "{" + code + "$}";
        break;
    }
  }
  EXPECT_EQ(joined, text);
  return shown;
}

TEST(ColourCodeReaderTest, CutsATextAtTheCodesOfItsReader) {
  const struct {
    std::string text;
    std::string_view codeBytes;
    std::string pieces;
  } cases[] = {
      {"", kNameCodes, ""},
      {"General", kNameCodes, "[General]"},
      {"\x03"
       "1General",
       kNameCodes, "{3:49}[General]"},
      {"AB\x03\x01"
       "C",
       kNameCodes, "[AB]{3:1}[C]"},
      {"A\x03", kNameCodes, "[A]{3$}"},                    // a code byte at the end
      {"\x03", kNameCodes, "{3$}"},                        // nothing but a code byte
      {"\x03\x03X", kNameCodes, "{3:3}[X]"},               // the byte after a code is its value
      {"\x03\x03\x03", kNameCodes, "{3:3}{3$}"},           // doubled codes, one left at the end
      {"\x03\x01\x03\x02X", kNameCodes, "{3:1}{3:2}[X]"},  // a code right after a code
      {"\x02\x01Y^1", kNameCodes, "[\x02\x01Y^1]"},        // byte 2 and "^" are text in a name
      {"\x02\x01Y^1", kScreenCodes, "{2:1}[Y^1]"},         // byte 2 is a code on the screen
      {"\x02\x03\x03\x02", kScreenCodes, "{2:3}{3:2}"},    // each code's value is the other code
      {"X\x02", kScreenCodes, "[X]{2$}"},
      {"^1Hello", kWidthCodes, "{94:49}[Hello]"},  // "^" is a code for the width only
      {"Hello^", kWidthCodes, "[Hello]{94$}"},
      {"^^^", kWidthCodes, "{94:94}{94$}"},
      {"^\x03x", kWidthCodes, "{94:3}[x]"},
      {"\x02\x01"
       "ab",
       kWidthCodes,
       "[\x02\x01"
       "ab]"},
      {"a\xFF\x03\xFF", kNameCodes, "[a\xFF]{3:255}"},  // bytes above 127 as any others
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pieces(c.text, c.codeBytes), c.pieces) << c.text;
  }
}

}  // namespace
}  // namespace veldir
