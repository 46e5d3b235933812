#pragma once

#include <string>
#include <string_view>

#include "explain/base_explanation.h"
#include "explain/board_check.h"
#include "explain/drive_summary.h"
#include "explain/reference_summary.h"

namespace veldir {

// The JSON report, for scripts: one object,
//   {"boardCheck": {"files": [...], "hiddenBases": H, "veldir": {...}},
//    "commandLine": {"listFile": {...}, "arguments": [...],   (where veldir's command line is
//                    "history": {...}},                       given; history with --history
//                                                             or --new)
//    "user": {...},
//    "bases": [ {...one object per base, one a line...} ],
//    "totals": {"bases": N, "visible": V, "entries": E}}
// Bytes from the board are given as their code page 437 glyphs in UTF-8.

/// A JSON string of bytes shown as code page 437 glyphs: quotes and backslashes escaped (the
/// glyphs hold no control character, so nothing else needs an escape).
std::string jsonString(std::string_view bytes);

/// The opening of the document and its board check: "{" and the member "boardCheck", an
/// object of files (one object per file, one a line), hiddenBases and veldir (stops, entries
/// or message, exitCode); then, where veldir's command line was given, "commandLine": the list
/// file (name, verdict, reason where it cannot be made, guard) and each later argument (reads
/// "prefile" with its verdict and reason, or "option" with its letter and effect) and, with
/// --history or --new, the history (name, verdict "read", "started" or "refused", version and
/// entries or message and exitCode, with --new newDays, newEntries and ofEntries). What follows
/// is a comma and jsonOpening, or "}" where the bases could not be walked.
std::string jsonBoardCheck(const BoardCheck& check);

/// The members after the board check: the user object (its ignoredOptions an array of the options
/// veldir ignores, as typed), the drive the data path names, and the start of the bases array.
std::string jsonOpening(const ReferenceSummary& user, const DriveSummary& drive);

/// One base: number, name, condition, visible, steps, directoryFile, directory, entries (and
/// runtimeError when reading the directory file fails).
std::string jsonBase(const BaseExplanation& base);

/// The separator written between two bases.
inline constexpr std::string_view kJsonBaseSeparator = ",\n";

/// The end of the bases array, the totals and the end of the document.
std::string jsonClosing(const ExplainTotals& totals);

}  // namespace veldir
