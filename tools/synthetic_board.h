#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veldir {

/// What a synthetic board holds. The entries are spread evenly over the bases (at most 32767
/// a base); the hidden bases and the entries with extended descriptions are spread evenly too,
/// so the counts are exact. The seed picks the names, descriptions, sizes and conditions.
struct SyntheticBoardOptions {
  int bases = 100;
  std::int64_t entries = 10000;
  /// Share of the entries (0 to 1) that have an extended description of 4 lines.
  double verboseShare = 0.1;
  /// Share of the bases (0 to 1) that the default caller may not enter.
  double hiddenShare = 0.2;
  std::uint64_t seed = 1;
  std::string dataPath = "data/";
  std::uint8_t sizeColumnFlag = 1;
  std::uint8_t pointsColumnFlag = 0;
};

/// The counts of a synthetic board as written.
struct SyntheticBoardSummary {
  int bases = 0;
  int hiddenBases = 0;
  std::int64_t entries = 0;
  /// Entries in the bases that are not hidden: the default caller's total.
  std::int64_t visibleEntries = 0;
  std::int64_t verboseRecords = 0;
};

/// Access conditions of hidden bases: each fails for the default caller (SL 50, DSL 50,
/// age 20, sex M, no AR flags, user number 0).
std::span<const std::string_view> syntheticHiddenConditions();
/// Access conditions of the other bases: each holds for the default caller.
std::span<const std::string_view> syntheticVisibleConditions();

/// Writes a synthetic board into folder, streaming: records go to the files as they are made,
/// so memory stays flat however big the board. Throws std::invalid_argument for options out of
/// range, std::runtime_error when a file cannot be written.
SyntheticBoardSummary writeSyntheticBoard(const SyntheticBoardOptions& options,
                                          const std::string& folder);

}  // namespace veldir
