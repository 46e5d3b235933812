#pragma once

#include <optional>
#include <string>
#include <vector>

#include "explain/base_explanation.h"
#include "explain/board_check.h"
#include "explain/explain_arguments.h"
#include "listing/run.h"

namespace veldir {

// veldir-explain's observer of veldir's own run (listing/run_observer.h), and the run it
// watches.

/// The board check of a whole run, and the bases for the rest of the report.
struct CheckedBoard {
  BoardCheck check;
  /// Whether uploads.dat opened, so that its bases were walked: bases and totals hold them.
  bool walked = false;
  std::vector<BaseExplanation> bases;
  ExplainTotals totals;
};

/// Runs veldir's own start-up and counting pass on the board, watched (listing/run_observer.h):
/// status.dat read, the data file names formed, veldir's command line where one is given (the
/// list file judged by the guard, not created; the prefiles met, not copied; the options
/// applied), else the options alone, then uploads.dat and verbose.dat opened and each base
/// counted. What the run tells is described file by file and base by base; where a step would
/// have ended veldir's run the check notes that stop (only the first counts) and the run goes
/// on wherever the rest can still be told.
CheckedBoard checkBoard(Run& run, const std::vector<std::string>& options,
                        const std::optional<VeldirCommandLine>& commandLine = std::nullopt);

}  // namespace veldir
