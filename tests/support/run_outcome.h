#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>

namespace veldir::testing {

// Checks on how a whole run ended, for tests that run veldir on boards whose outcome is not
// known case by case (damage sweeps, failure injection, a board that changes under the run).

/// The text with the site of every runtime failure report replaced by XXXX:XXXX, for tests
/// that name a failure by its code (the unit tests pin down which call reports it).
inline std::string withoutSites(const std::string& text) {
  static const std::regex site("at [0-9A-F]{4}:[0-9A-F]{4}\\.");
  return std::regex_replace(text, site, "at XXXX:XXXX.");
}

/// The last line of a transcript, without its line end.
inline std::string lastLine(const std::string& transcript) {
  std::string text = transcript;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

/// The number shown on the transcript's percentage row, if one is shown.
inline std::optional<long> percentShown(const std::string& transcript) {
  static const std::regex row("(^|\n)Percent done \u2500\u2500> (-?[0-9]+)%");
  std::smatch found;
  if (!std::regex_search(transcript, found, row)) return std::nullopt;
  return std::stol(found[2].str());
}

/// The code as the runtime failure report writes it: three digits.
inline std::string threeDigits(int code) {
  std::string digits = std::to_string(code % 1000);
  return std::string(3 - digits.size(), '0') + digits;
}

/// True when the run ended in one of the allowed ways and its transcript agrees with its exit
/// code: 0 after the progress display, with a percentage from 0 to 100; 1 after a "** " report
/// or the status file's message; 255 after "^C"; any other code after the runtime failure
/// report of that code.
inline ::testing::AssertionResult endsAsItsCodeSays(int exitCode, const std::string& transcript,
                                                    const std::set<int>& allowed) {
  if (allowed.count(exitCode) == 0) {
    return ::testing::AssertionFailure() << "exit code " << exitCode << ":\n" << transcript;
  }
  const std::string last = withoutSites(lastLine(transcript));
  const std::optional<long> percent = percentShown(transcript);
  if (percent && (*percent < 0 || *percent > 100)) {
    return ::testing::AssertionFailure() << "percentage " << *percent << ":\n" << transcript;
  }
  bool agrees = false;
  if (exitCode == 0) {
    agrees = last.starts_with("Percent done");
  } else if (exitCode == 1) {
    // A "** " report may run over several rows (a message naming a long path).
    agrees = transcript.starts_with("** ") || transcript.find("\n** ") != std::string::npos ||
             last == "STATUS.DAT: File not found.";
  } else if (exitCode == 255) {
    agrees = last.ends_with("^C");
  } else {
    agrees = last.ends_with("Runtime error " + threeDigits(exitCode) + " at XXXX:XXXX.");
  }
  if (!agrees) {
    return ::testing::AssertionFailure()
           << "exit code " << exitCode << " after \"" << last << "\":\n"
           << transcript;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace veldir::testing
