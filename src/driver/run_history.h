#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/history_options.h"
#include "listing/listed_history.h"
#include "listing/run.h"
#include "platform/history_file.h"

namespace veldir {

/// What start-up holds of the history a run keeps with --history: the turn taken on it (held
/// until the run ends) and the history the scan brings up to date. Both null without --history.
struct HistoryStart {
  std::unique_ptr<HistoryTurn> turn;
  std::unique_ptr<ListedHistory> history;
};

/// Start-up's part of --history, once the list file is open: the history is refused where it is,
/// or once made would be, the list file, a board file or a prefile; the turn on it is taken
/// (waited for while another run holds it); the old history is opened, a regular file only, and
/// read through once for its index, every line checked; the new one is created beside it. A
/// missing history starts one. Anything else ends the run before anything is replaced: a folder,
/// a FIFO or a device, a history that may not be read, one damaged or of another format or
/// version (the fatal report names the file and the line), a failure of the system (its runtime
/// failure). today: the run's local date. A watched run (Run::observer) takes no turn and makes
/// no new history: the old one is read and checked alike, and the observer told what it holds.
HistoryStart startHistory(const Run& run, const HistoryChoice& choice,
                          const std::vector<std::string>& arguments);

/// The lines for standard error after the screen, for a run given --new that made its list: a
/// history started tonight, and how many new files the list holds.
std::vector<std::string> newFilesLines(const HistoryChoice& choice, const ListedHistory& history);

}  // namespace veldir
