#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_index.h"
#include "history/history_writer.h"

namespace veldir {

/// Brings a history up to date with tonight's listing, one base at a time: each base's old
/// entries are read when the base begins (and only then: memory holds one base's entries), each
/// entry listed tonight is written as it is recorded, and those not listed when the base ends. An
/// entry listed keeps its first date (tonight's for one the history lacks) and is last listed
/// tonight; one not listed stays with its dates for 60 days, then goes. At finish the bases not
/// listed tonight are carried over by the same rule, in the old file's order. Bases may come in
/// any order; a base key that comes twice (two bases on one directory file) adds on its second
/// turn only the entries the old history lacks or holds past their 60 days. A damaged old history
/// ends the run with the fatal report naming it and the line; a failed read or write with the
/// runtime failure.
class HistoryUpdate {
 public:
  /// old: the open old history that index was built from, or null for a history started
  /// tonight. shownName: the history's name as messages show it.
  HistoryUpdate(File* old, const HistoryIndex& index, std::string shownName, HistoryDate today,
                HistoryWriter& writer);

  void beginBase(std::string_view baseKey);
  /// The date the entry of that name of the current base was first listed: the history's, or
  /// tonight for one it lacks.
  HistoryDate firstListed(std::string_view fileName) const;
  /// The entry of that name of the current base is listed tonight: its line is written now.
  /// Returns the date it was first listed, as firstListed.
  HistoryDate record(std::string_view fileName);
  void endBase();
  /// Carries over the bases not listed tonight and writes the end line.
  void finish();

 private:
  /// The index of the current base's entry of that name, looked for first right after the one
  /// recorded last, where the last one was found and right after it (tonight's listing comes
  /// mostly in last night's order, and each name is asked for, then recorded).
  std::size_t find(std::string_view fileName) const;
  void write(std::string_view fileName, HistoryDate first, HistoryDate last);

  const HistoryIndex& index_;
  std::string shownName_;
  HistoryDate today_;
  HistoryWriter& writer_;
  std::unique_ptr<HistoryBaseReader> reader_;  // of the old history, where there is one
  std::string baseKey_;
  bool revisit_ = false;
  /// The current base's entries: those of the old history, then those first listed tonight.
  HistoryBaseTable entries_;
  mutable std::size_t lastFound_ = HistoryBaseTable::kNone;
  std::size_t expected_ = 0;  // the entry after the one recorded last
  /// For each of the index's runs of lines, whether its base has had its turn.
  std::vector<bool> groupsDone_;
  std::vector<std::size_t> kept_;  // endBase's, kept for its memory
};

}  // namespace veldir
