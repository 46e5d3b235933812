#include "listing/fitted_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/text.h"

namespace veldir {
namespace {

/// The number as the size column fitted it before: its Text, then fitted to width.
std::string byTextRule(std::int32_t value, std::int16_t width) {
  return fitToWidth(intToText(value), width).str();
}

template <std::size_t Width>
std::string fitted(std::int32_t value) {
  // Bytes around the field show a write outside it.
  char out[Width + 2];
  std::memset(out, '#', sizeof out);
  putFittedNumber<Width>(out + 1, value);
  EXPECT_EQ(out[0], '#') << value;
  EXPECT_EQ(out[Width + 1], '#') << value;
  return std::string(out + 1, Width);
}

TEST(FittedNumberTest, MatchesTheTextRuleAtEveryEdge) {
  // The last row: where the halves of eight digits meet, and eight digits at their edge.
  const std::int32_t values[] = {
      0,        9,     10,        99,        100,           999,        1000,
      9999,     12800, 999999,    1000000,   4194176,       9999999,    10000000,
      -1,       -9,    -10,       -99,       -100,          -999999,    -1000000,
      -4194304, 4096,  INT32_MAX, INT32_MIN, INT32_MIN + 1, 1234567890, -1234567890,
      10000,    10001, 99990000,  12345678,  99999999,      100000000,  1};
  for (const std::int32_t value : values) {
    EXPECT_EQ(fitted<3>(value), byTextRule(value, 3)) << value;
    EXPECT_EQ(fitted<7>(value), byTextRule(value, 7)) << value;
    EXPECT_EQ(fitted<1>(value), byTextRule(value, 1)) << value;
    // Every width made in a register (each stores its bytes its own way).
    EXPECT_EQ(fitted<2>(value), byTextRule(value, 2)) << value;
    EXPECT_EQ(fitted<4>(value), byTextRule(value, 4)) << value;
    EXPECT_EQ(fitted<5>(value), byTextRule(value, 5)) << value;
    EXPECT_EQ(fitted<8>(value), byTextRule(value, 8)) << value;
    EXPECT_EQ(fitted<11>(value), byTextRule(value, 11)) << value;
  }
}

}  // namespace
}  // namespace veldir
