#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "files/record_file.h"
#include "history/history_index.h"
#include "history/history_update.h"
#include "history/history_writer.h"
#include "listing/entry_dates.h"
#include "listing/records.h"
#include "platform/history_file.h"

namespace veldir {

/// The history a run keeps with --history, as the scan uses it: the old history (none for one
/// started tonight) and its index, the new history being written beside it, and the update that
/// merges tonight's listing with the old one base by base. With --new it also says which entries
/// the list holds: those first listed at most that many days before tonight. Start-up makes it
/// (driver/run_history.h); the scan records every entry it lists, writes the new history out
/// before the list's close and puts it in place right after.
class ListedHistory {
 public:
  /// old: the open old history that index was built from, or null; next: the new history;
  /// shownName: its name as messages show it; newDays: --new's days, none without it.
  ListedHistory(std::unique_ptr<File> old, HistoryIndex index, std::unique_ptr<NewHistoryFile> next,
                std::string shownName, HistoryDate today, std::optional<int> newDays);
  ListedHistory(const ListedHistory&) = delete;
  ListedHistory& operator=(const ListedHistory&) = delete;

  /// True for a run given --new: the list holds only the new entries.
  bool listsNewOnly() const { return newDays_.has_value(); }
  /// True when an entry first listed on first is new (always, without --new).
  bool isNew(HistoryDate first) const;
  /// The counting pass's count for a base whose directory file holds count entries to list: all
  /// of them, or with --new those that are new (the base's entries of the old history read for
  /// it, and let go after; not read where none of them is old enough not to be new).
  std::int32_t entriesToList(const FileBaseRecord& base, RecordFile& directory, std::int16_t count);

  /// The writing pass: the base begins (its old entries read), its entries are recorded one by
  /// one, whether listed or, with --new, left out as old, and it ends.
  void beginBase(const FileBaseRecord& base);
  /// When the entry would be first listed, as record would say, without recording it.
  HistoryDate firstListed(const FileEntryRecord& entry) const;
  /// The entry is listed tonight: its dates for the list.
  EntryDates record(const FileEntryRecord& entry);
  void endBase();

  /// Carries over what was not listed, writes the end line and puts the new history on the disk:
  /// before the list's close. Failures end the run with the runtime failure.
  void writeOut();
  /// Renames the new history over the old one: right after the list's close, so that a failure
  /// here comes after the commit point.
  void putInPlace();

  /// The entries the list holds that are new, as the writing pass wrote them.
  std::uint64_t newListed() const { return newListed_; }
  /// True when there was no history: tonight's starts it, and every entry is new.
  bool startedTonight() const { return !old_; }

 private:
  std::unique_ptr<File> old_;
  HistoryIndex index_;
  std::unique_ptr<NewHistoryFile> next_;
  std::string shownName_;
  HistoryDate today_;
  std::optional<int> newDays_;
  HistoryWriter writer_;
  HistoryUpdate update_;
  /// The counting pass's reader of the old history (where there is one) and its one base of
  /// it, both kept from base to base: the counting pass, like the writing pass, meets the bases
  /// in last night's order, so the old history is read once through, and held a base at a time.
  std::unique_ptr<HistoryBaseReader> countReader_;
  HistoryBaseTable counted_;
  std::uint64_t newListed_ = 0;
  /// The bases with entries that the counting pass found on each directory file, and for a
  /// file that more than one of them lists, the names recorded on its earlier turns: a turn
  /// after the first records only what they did not, so that no entry has two lines.
  std::unordered_map<std::string, int> turns_;
  std::unordered_map<std::string, std::unordered_set<std::string>> recordedShared_;
  std::unordered_set<std::string>* recorded_ = nullptr;  // the current base's, where shared
  bool laterTurn_ = false;
};

}  // namespace veldir
