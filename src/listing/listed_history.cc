#include "listing/listed_history.h"

#include <utility>

#include "base/run_end.h"
#include "history/call_sites.h"
#include "listing/call_sites.h"
#include "listing/directory_file.h"

namespace veldir {

ListedHistory::ListedHistory(std::unique_ptr<File> old, HistoryIndex index,
                             std::unique_ptr<NewHistoryFile> next, std::string shownName,
                             HistoryDate today, std::optional<int> newDays)
    : old_(std::move(old)),
      index_(std::move(index)),
      next_(std::move(next)),
      shownName_(std::move(shownName)),
      today_(today),
      newDays_(newDays),
      writer_(*next_),
      update_(old_.get(), index_, shownName_, today_, writer_) {}

bool ListedHistory::isNew(HistoryDate first) const {
  return !newDays_ || first.days >= today_.days - *newDays_;
}

std::int32_t ListedHistory::entriesToList(const FileBaseRecord& base, RecordFile& directory,
                                          std::int16_t count) {
  if (count > 0) ++turns_[std::string(base.fileName.view())];
  if (!newDays_ || count <= 0) return count;
  // Where the history holds no entry of the base first listed before the days --new covers,
  // every entry is new, whether the history holds it or not: nothing need be read.
  const std::optional<HistoryDate> earliest =
      old_ ? index_.earliestFirstOf(base.fileName.view()) : std::nullopt;
  if (!earliest || isNew(*earliest)) return count;
  counted_.clear();
  {
    if (!countReader_) countReader_ = std::make_unique<HistoryBaseReader>(*old_, index_);
    const auto step = countReader_->load(base.fileName.view(), counted_);
    if (step == HistoryReader::Step::kDamaged) {
      fatalError(historyDamageMessage(shownName_, countReader_->damage()));
    }
    if (step == HistoryReader::Step::kFailed) {
      failOperation(countReader_->failure(), history_sites::kHistoryRead);
    }
  }
  std::int32_t listed = 0;
  // The directory file's entries come mostly in the order the history holds them: each name is
  // looked for first right after the one found last.
  std::size_t expected = 0;
  for (std::int32_t k = 1; k <= count; ++k) {
    const FileEntryRecord entry = readEntry(directory, k);
    const std::string_view name = entry.fileName.view();
    std::size_t found = expected;
    if (found >= counted_.size() || !sameBytes(counted_.name(found), name)) {
      found = counted_.find(name);
    }
    if (found != HistoryBaseTable::kNone) expected = found + 1;
    if (isNew(found == HistoryBaseTable::kNone ? today_ : counted_.dates(found).firstListed)) {
      ++listed;
    }
  }
  return listed;
}

void ListedHistory::beginBase(const FileBaseRecord& base) {
  const std::string key(base.fileName.view());
  update_.beginBase(key);
  recorded_ = nullptr;
  laterTurn_ = false;
  const auto turns = turns_.find(key);
  if (turns != turns_.end() && turns->second > 1) {
    const auto [at, added] = recordedShared_.try_emplace(key);
    recorded_ = &at->second;
    laterTurn_ = !added;
  }
}

HistoryDate ListedHistory::firstListed(const FileEntryRecord& entry) const {
  return update_.firstListed(entry.fileName.view());
}

EntryDates ListedHistory::record(const FileEntryRecord& entry) {
  const std::string_view name = entry.fileName.view();
  HistoryDate first;
  if (recorded_ && laterTurn_ && recorded_->contains(std::string(name))) {
    first = update_.firstListed(name);  // an earlier turn wrote its line
  } else {
    first = update_.record(name);
    if (recorded_) recorded_->insert(std::string(name));
  }
  const EntryDates dates{first, today_};
  if (newDays_ && isNew(dates.firstListed)) ++newListed_;
  return dates;
}

void ListedHistory::endBase() {
  update_.endBase();
}

void ListedHistory::writeOut() {
  update_.finish();
  checkFileOperation(next_->sync(), sites::kHistorySync);
}

void ListedHistory::putInPlace() {
  // The old one closed first: on Windows a file this process holds open may not be replaced.
  if (old_) checkFileOperation(old_->close(), sites::kHistoryClose);
  checkFileOperation(next_->close(), sites::kHistoryInPlace);
}

}  // namespace veldir
