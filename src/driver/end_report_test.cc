/*
 * Checks the two report texts on their own, then puts one RunEnd of each kind through exitCodeOf,
 * exitStatusOf and reportLineOf together. The table ties the three answers for one end in a single
 * row, so a change to one of them shows against the other two.
 */
#include "driver/end_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veldir {
namespace {

TEST(FailureReport, RuntimeFailureShowsThreeDigitsAndTheSiteInHex) {
  EXPECT_EQ(runtimeFailureText(2, {0x0003, 0x0010}), "Runtime error 002 at 0003:0010.");
  EXPECT_EQ(runtimeFailureText(100, {0x0002, 0xABCD}), "Runtime error 100 at 0002:ABCD.");
  EXPECT_EQ(runtimeFailureText(32, {0x0001, 0x0A3C}), "Runtime error 032 at 0001:0A3C.");
}

// The three characters of "** " count towards the 255 of the line, which leaves 252 for the
// message: 300 are cut to 252, and exactly 252 pass whole.
TEST(FailureReport, FatalLineHoldsAtMost252CharactersOfTheMessage) {
  EXPECT_EQ(fatalErrorText("Error opening \"uploads.dat\""), "** Error opening \"uploads.dat\"");
  const std::string message(300, 'x');
  EXPECT_EQ(fatalErrorText(message), "** " + std::string(252, 'x'));
  EXPECT_EQ(fatalErrorText(std::string(252, 'y')), "** " + std::string(252, 'y'));
}

TEST(EndReport, EachKindOfEndHasItsExitCodeExitStatusAndReportLine) {
  struct Case {
    const char* name;
    RunEnd end;
    int exitCode;
    int exitStatus;  // what a shell reads of the exit code
    std::optional<std::string> report;
  };
  // Code 1392 is where the three answers part: the exit code stays 1392, the status is its low
  // eight bits (1392 - 5 * 256 = 112), and the report keeps the last three digits, 392.
  const Case cases[] = {
      {"a short read", RuntimeFailure(100, {0x0002, 0x0010}), 100, 100,
       "Runtime error 100 at 0002:0010."},
      {"a Windows error number past 999", RuntimeFailure(1392, {0x0001, 0x0B20}), 1392, 112,
       "Runtime error 392 at 0001:0B20."},
      {"a fatal report", FatalError("Error opening \"data/uploads.dat\""), 1, 1,
       "** Error opening \"data/uploads.dat\""},
      {"a fatal report of a long message", FatalError(std::string(300, 'm')), 1, 1,
       "** " + std::string(252, 'm')},
      {"the usage screen", RunEnded(1), 1, 1, std::nullopt},
      // What the stage said is kept for an observer, and is no report line.
      {"the status file's message", RunEnded(1, "STATUS.DAT: File not found."), 1, 1, std::nullopt},
      {"--help", RunEnded(0), 0, 0, std::nullopt},
      {"the interrupt", Interrupted(), 255, 255, std::nullopt},
  };
  // The name of the case is added to each failure, since the line number is the same for every
  // row.
  for (const Case& c : cases) {
    EXPECT_EQ(exitCodeOf(c.end), c.exitCode) << c.name;
    EXPECT_EQ(exitStatusOf(c.end), c.exitStatus) << c.name;
    EXPECT_EQ(reportLineOf(c.end), c.report) << c.name;
  }
  EXPECT_EQ(RunEnded(1, "STATUS.DAT: File not found.").message(), "STATUS.DAT: File not found.");
}

}  // namespace
}  // namespace veldir
