#include "base/run_end.h"

#include <gtest/gtest.h>

#include <string>

namespace veldir {
namespace {

TEST(FailureReport, RuntimeFailureShowsThreeDigitsAndTheSiteInHex) {
  EXPECT_EQ(runtimeFailureText(2, {0x0003, 0x0010}), "Runtime error 002 at 0003:0010.");
  EXPECT_EQ(runtimeFailureText(100, {0x0002, 0xABCD}), "Runtime error 100 at 0002:ABCD.");
  EXPECT_EQ(runtimeFailureText(32, {0x0001, 0x0A3C}), "Runtime error 032 at 0001:0A3C.");
}

TEST(FailureReport, FatalLineHoldsAtMost252CharactersOfTheMessage) {
  EXPECT_EQ(fatalErrorText("Error opening \"uploads.dat\""), "** Error opening \"uploads.dat\"");
  const std::string message(300, 'x');
  EXPECT_EQ(fatalErrorText(message), "** " + std::string(252, 'x'));
  EXPECT_EQ(fatalErrorText(std::string(252, 'y')), "** " + std::string(252, 'y'));
}

}  // namespace
}  // namespace veldir
