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

/// How many times part occurs in text.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

/// True when the run ended in one of the allowed ways and its transcript agrees with its exit
/// code: 0 with the progress display, a percentage from 0 to 100 and no report; 1 with a "** "
/// report or the status file's message; 255 with "^C"; any other code with exactly one runtime
/// failure report, of that code. (A report stands where the cursor was, not always last.)
inline ::testing::AssertionResult endsAsItsCodeSays(int exitCode, const std::string& transcript,
                                                    const std::set<int>& allowed) {
  if (allowed.count(exitCode) == 0) {
    return ::testing::AssertionFailure() << "exit code " << exitCode << ":\n" << transcript;
  }
  const std::string text = withoutSites(transcript);
  const std::optional<long> percent = percentShown(text);
  if (percent && (*percent < 0 || *percent > 100)) {
    return ::testing::AssertionFailure() << "percentage " << *percent << ":\n" << transcript;
  }
  const std::size_t failureReports = occurrences(text, "Runtime error ");
  // A "** " report may run over several rows (a message naming a long path).
  const bool fatalReport = text.starts_with("** ") || text.find("\n** ") != std::string::npos ||
                           text.find("\nSTATUS.DAT: File not found.\n") != std::string::npos;
  bool agrees = false;
  if (exitCode == 0) {
    agrees =
        failureReports == 0 && !fatalReport && text.find("\nPercent done") != std::string::npos;
  } else if (exitCode == 1) {
    agrees = failureReports == 0 && fatalReport;
  } else if (exitCode == 255) {
    agrees = failureReports == 0 && text.find("^C\n") != std::string::npos;
  } else {
    agrees = failureReports == 1 && !fatalReport &&
             occurrences(text, "Runtime error " + threeDigits(exitCode) + " at XXXX:XXXX.\n") == 1;
  }
  if (!agrees) {
    return ::testing::AssertionFailure() << "exit code " << exitCode << " with:\n" << transcript;
  }
  return ::testing::AssertionSuccess();
}

/// True when errors holds nothing but what a run that made its list writes on standard error:
/// a line for each visible base it passed over, then the line that counts them (nothing when it
/// passed none over); and nothing at all after a run that ended otherwise.
inline ::testing::AssertionResult onlyPassedOverLines(int exitCode, const std::string& errors) {
  if (errors.empty()) return ::testing::AssertionSuccess();
  if (exitCode != 0) {
    return ::testing::AssertionFailure() << "exit code " << exitCode << " with:\n" << errors;
  }
  static const std::regex base(
      "veldir: base #[0-9]+ \".*\" passed over: \".*\" (is missing|is not a regular file|"
      "may not be read|may not be written \\(VELDIR_READ_ONLY=1 lets veldir read it\\)|"
      "may not be read or written|is in use by another program|cannot be reached \\(.*\\))\n");
  static const std::regex count(
      "veldir: ([0-9]+) bases? passed over; veldir-explain with the same arguments tells why\n");
  std::size_t bases = 0;
  std::string rest = errors;
  std::smatch found;
  while (std::regex_search(rest, found, base, std::regex_constants::match_continuous)) {
    ++bases;
    rest = found.suffix();
  }
  if (!std::regex_match(rest, found, count) || std::stoul(found[1].str()) != bases) {
    return ::testing::AssertionFailure() << "not the lines of the bases passed over:\n" << errors;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace veldir::testing
