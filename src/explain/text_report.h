#pragma once

#include <string>

#include "explain/base_explanation.h"
#include "explain/board_check.h"
#include "explain/drive_summary.h"
#include "explain/reference_summary.h"

namespace veldir {

// The plain-text report, readable at 80 columns: a line on the reference user, a block per
// base, a line of totals. Bytes from the board are shown as their code page 437 glyphs in
// UTF-8 and stand in double quotes where blanks matter; no control byte is ever written.

/// The board check: "Board check:", a block per file (its name as formed, each component that
/// did not match as it stands, what veldir's open made of it, and a hint where a drive letter
/// is missing), with veldir's command line its list file, later arguments and history (read,
/// started or refused, and with --new how many entries are new), a line on the hidden bases,
/// and what veldir would do; then an empty line.
std::string textBoardCheck(const BoardCheck& check);

/// "Reference user: SL 50, DSL 50, age 20, sex M", "AR flags: none", the options veldir
/// ignores when any were given ("Ignored, as veldir ignores them: -u5 -n"), and an empty line.
std::string textReferenceUser(const ReferenceSummary& user);
/// The line that says which drive the data path names and what stands for it.
std::string textDrive(const DriveSummary& drive);

/// One base: its number and name, its access condition, each step of the evaluation with the
/// whole text after it, the verdict, and its directory file with what veldir lists of it.
std::string textBase(const BaseExplanation& base);

/// "Totals: N bases, V visible, E entries listed".
std::string textTotals(const ExplainTotals& totals);

}  // namespace veldir
