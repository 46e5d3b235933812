#pragma once

#include "history/history_date.h"

namespace veldir {

/// When a listed entry was first and last listed, as the history kept with --history gives
/// them; a run without a history has none. An entry listed tonight is last listed tonight.
struct EntryDates {
  HistoryDate firstListed;
  HistoryDate lastListed;
};

}  // namespace veldir
