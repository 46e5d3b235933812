/*
 * Checks that each way of ending a run arrives as its own exception type with its kind, code, site
 * and message intact, and that the message is bounded and owned by the exception.
 */
#include "base/run_end.h"

#include <gtest/gtest.h>

#include <string>

namespace veldir {
namespace {

TEST(RunEnd, EachEndCarriesWhatEndedTheRun) {
  try {
    checkFileOperation(0, {0x0002, 0x0010});
    // Result 0 above must return quietly; 28 must throw, so the failure line after it is reached
    // only if neither call did.
    checkFileOperation(28, {0x0002, 0x0010});
    ADD_FAILURE() << "no end";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.kind(), RunEnd::Kind::kFailure);
    EXPECT_EQ(failure.code(), 28);
    EXPECT_EQ(failure.site(), (CallSite{0x0002, 0x0010}));
    EXPECT_EQ(failure.message(), "");
  }
  try {
    fatalError("Unable to open output file \"FILES.TXT\"");
  } catch (const FatalError& fatal) {
    EXPECT_EQ(fatal.kind(), RunEnd::Kind::kFatal);
    EXPECT_EQ(fatal.message(), "Unable to open output file \"FILES.TXT\"");
  }
  try {
    endRun(7);
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.kind(), RunEnd::Kind::kEnded);
    EXPECT_EQ(ended.code(), 7);
  }
  EXPECT_EQ(Interrupted().kind(), RunEnd::Kind::kInterrupted);
}

TEST(RunEnd, KeepsTheFirst255CharactersOfAMessageInItself) {
  const std::string message = std::string(255, 'a') + "past the line";
  const FatalError fatal(message);
  EXPECT_EQ(fatal.message(), std::string(255, 'a'));
  // A copy holds its own message, whatever became of the text it was made from.
  std::string text = "short";
  // The source text changes before the exception leaves the lambda, so a message held as a view of
  // it would no longer read "short".
  const FatalError copied = [&text] {
    FatalError made(text);
    text.assign("changed");
    return made;
  }();
  EXPECT_EQ(copied.message(), "short");
}

}  // namespace
}  // namespace veldir
