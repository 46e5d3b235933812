#pragma once

// The board and the list from before that the tests of how the list file is replaced share.

#include <string>

namespace veldir::testing {

/// A board of one visible base, "General", of two entries (ONE.ZIP and TWO.ZIP), in the board
/// builder's text.
inline const std::string kTwoEntryBoard = R"(
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
  entry "TWO.ZIP" "second" blocks=16
)";

/// A list file from before the run, which a run that fails must leave as it was.
inline const std::string kOldList = "last night's list\r\n";

}  // namespace veldir::testing
