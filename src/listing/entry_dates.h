#pragma once

#include <cstdint>

#include "history/history_date.h"

namespace veldir {

/// When a listed entry was first and last listed, as the history kept with --history gives
/// them; a run without a history has none. An entry listed tonight is last listed tonight.
struct EntryDates {
  HistoryDate firstListed;
  HistoryDate lastListed;
};

/// Whether a list's entries come with their dates (a run that keeps a history), as the list's
/// writer is told before it begins: what a form says ahead of the entries (the JSON document's
/// version, the page's style and legend) depends on it.
enum class ListDates {
  kNone,   ///< no entry has dates: the list is as a run without a history writes it
  kGiven,  ///< every entry has its dates
};

/// The days an entry stays new from the one it was first listed on: the web page marks it new
/// when it was first listed within the last 7 days.
inline constexpr int kNewForDays = 7;

/// True when the dates make the entry new: first listed from 0 to kNewForDays - 1 days before
/// it was last listed (the run's date).
inline bool isNewEntry(const EntryDates& dates) {
  const std::int32_t days = dates.lastListed.days - dates.firstListed.days;
  return days >= 0 && days < kNewForDays;
}

}  // namespace veldir
