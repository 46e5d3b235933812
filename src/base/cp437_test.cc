/*
 * Pins the mapping from bytes to display glyphs in three ways: chosen samples, a sweep over all
 * 256 values for bytes a terminal would obey, and agreement between the two bulk writers. The
 * appending writer serves as the reference for the one that fills a caller's buffer.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace veldir {
namespace {

struct GlyphCase {
  int byte;
  const char* utf8;
};

TEST(Cp437Test, KnownGlyphs) {
  const GlyphCase cases[] = {
      {0, " "},   {1, "☺"},   {7, "•"},   {8, "◘"},   {10, "◙"},       {13, "♪"},  {27, "←"},
      {31, "▼"},  {32, " "},  {65, "A"},  {126, "~"}, {127, "⌂"},      {128, "Ç"}, {155, "¢"},
      {158, "₧"}, {176, "░"}, {179, "│"}, {196, "─"}, {201, "╔"},      {219, "█"}, {224, "α"},
      {227, "π"}, {236, "∞"}, {250, "·"}, {254, "■"}, {255, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(cp437Glyph(static_cast<std::uint8_t>(c.byte)), c.utf8) << "byte " << c.byte;
  }
}

TEST(Cp437Test, NoGlyphIsAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    const std::string_view g = cp437Glyph(static_cast<std::uint8_t>(b));
    // An assertion, not an expectation, because the next line reads g[0].
    ASSERT_FALSE(g.empty()) << "byte " << b;
    const auto lead = static_cast<unsigned char>(g[0]);
    EXPECT_FALSE(lead < 0x20 || lead == 0x7F) << "byte " << b;
    // C1 controls U+0080..U+009F are encoded as C2 80..C2 9F.
    EXPECT_FALSE(g.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(g[1]) < 0xA0)
        << "byte " << b;
  }
}

TEST(Cp437Test, PutsTheSameGlyphsIntoABufferAsItAppends) {
  std::string everyByte;
  // Counting down puts the zero byte last, so a writer that stopped at a zero would still pass
  // here; the last test has one mid-text.
  for (int b = 255; b >= 0; --b)
    everyByte += static_cast<char>(b);
  std::string appended;
  appendCp437(appended, everyByte);
  // The buffer holds the most a byte can take, and a guard after it that must stay as it was.
  std::string buffer(everyByte.size() * kMostGlyphBytes + 1, '#');
  char* end = putCp437(buffer.data(), everyByte);
  EXPECT_EQ(std::string(buffer.data(), end), appended);
  EXPECT_EQ(buffer.back(), '#');
  EXPECT_EQ(putCp437(buffer.data(), ""), buffer.data());
}

TEST(Cp437Test, AppendsTextAsGlyphs) {
  std::string out = ">";
  // The explicit length 4 keeps the zero byte, which would otherwise end the literal after two
  // characters.
  appendCp437(out, std::string("a\xC4\x00\x01", 4));
  EXPECT_EQ(out, ">a─ ☺");
}

}  // namespace
}  // namespace veldir
