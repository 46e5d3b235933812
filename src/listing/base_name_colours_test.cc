#include "listing/base_name_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldir {
namespace {

/// The parts as "[colour:bytes]", a "*" after the colour of a blinking one.
std::string shown(const std::vector<ColouredPart>& parts) {
  std::string text;
  for (const ColouredPart& part : parts) {
    text += "[" + std::to_string(part.colour) + (part.blink ? "*" : "") + ":" +
            std::string(part.bytes) + "]";
  }
  return text;
}

TEST(ColouredParts, FollowTheColourCodesAsTheConsoleSetsTheForeground) {
  const struct {
    std::string name;
    std::string parts;
  } cases[] = {
      {"General", "[14:General]"},
      {"", ""},
      {"\x03\x0E"
       "AB\x03\x01"
       "C",
       "[14:AB][1:C]"},
      {"\x03"
       "1Main",
       "[1*:Main]"},  // the digit 1 is byte 49: colour 1, blinking
      {"X\x03\x1E"
       "Y",
       "[14:X][14*:Y]"},                    // 30: colour 14, blinking
      {"\x03\x03X", "[3:X]"},               // the byte after a code is its colour, even 3
      {"\x03\x01\x03\x02X", "[2:X]"},       // a code right after a code
      {"A\x03", "[14:A]"},                  // an unfinished code at the end does nothing
      {"A\x03\x05", "[14:A]"},              // a code with nothing after it
      {"\x02\x01Y^1", "[14:\x02\x01Y^1]"},  // byte 2 and "^" are text in a name
      {"\x03\x10"
       "a\x03\x0F"
       "b",
       "[0*:a][15:b]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(colouredParts(c.name)), c.parts) << c.name;
  }
}

}  // namespace
}  // namespace veldir
