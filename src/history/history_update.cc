#include "history/history_update.h"

#include <algorithm>
#include <utility>

#include "history/call_sites.h"

namespace veldir {

HistoryUpdate::HistoryUpdate(File* old, const HistoryIndex& index, std::string shownName,
                             HistoryDate today, HistoryWriter& writer)
    : old_(old), index_(index), shownName_(std::move(shownName)), today_(today), writer_(writer) {}

void HistoryUpdate::loadBase(std::string_view baseKey) {
  oldEntries_.clear();
  if (old_ == nullptr) return;
  HistoryDamage damage;
  int failure = 0;
  const auto step = loadHistoryBase(*old_, index_, baseKey, oldEntries_, damage, failure);
  if (step == HistoryReader::Step::kDamaged) fatalError(historyDamageMessage(shownName_, damage));
  if (step == HistoryReader::Step::kFailed) failOperation(failure, history_sites::kHistoryRead);
}

void HistoryUpdate::beginBase(std::string_view baseKey) {
  baseKey_ = std::string(baseKey);
  revisit_ = !basesDone_.insert(baseKey_).second;
  loadBase(baseKey);
  newNames_.clear();
}

HistoryDate HistoryUpdate::firstListed(std::string_view fileName) const {
  const auto found = oldEntries_.find(std::string(fileName));
  return found == oldEntries_.end() ? today_ : found->second.firstListed;
}

HistoryDate HistoryUpdate::record(std::string_view fileName) {
  const std::string name(fileName);
  const auto found = oldEntries_.find(name);
  if (found == oldEntries_.end()) {
    if (newNames_.insert(name).second) write(name, today_);
    return today_;
  }
  HistoryDates& dates = found->second;
  // On a key's second turn its first turn has written what the old history held, but for an
  // entry past its 60 days (a line twice over is read as one).
  if (!dates.listed && (!revisit_ || historyEntryExpired(dates.lastListed, today_))) {
    write(name, dates.firstListed, today_);
  }
  dates.listed = true;
  return dates.firstListed;
}

void HistoryUpdate::write(const std::string& fileName, HistoryDate first, HistoryDate last) {
  checkFileOperation(writer_.write(HistoryEntry{baseKey_, fileName, first, last}),
                     history_sites::kHistoryWrite);
}

void HistoryUpdate::write(const std::string& fileName, HistoryDate today) {
  write(fileName, today, today);
}

void HistoryUpdate::endBase() {
  if (revisit_) return;  // its first turn kept what was not listed
  std::vector<std::pair<std::string, HistoryDates>> kept;
  for (const auto& [name, dates] : oldEntries_) {
    if (!dates.listed && !historyEntryExpired(dates.lastListed, today_)) {
      kept.emplace_back(name, dates);
    }
  }
  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, dates] : kept)
    write(name, dates.firstListed, dates.lastListed);
}

void HistoryUpdate::finish() {
  for (const HistoryIndex::Group& group : index_.groups()) {
    if (basesDone_.contains(group.baseKey)) continue;
    beginBase(group.baseKey);
    endBase();
  }
  checkFileOperation(writer_.finish(), history_sites::kHistoryWrite);
}

}  // namespace veldir
