#include "history/history_update.h"

#include <algorithm>
#include <utility>

#include "history/call_sites.h"

namespace veldir {

HistoryUpdate::HistoryUpdate(File* old, const HistoryIndex& index, std::string shownName,
                             HistoryDate today, HistoryWriter& writer)
    : index_(index),
      shownName_(std::move(shownName)),
      today_(today),
      writer_(writer),
      reader_(old != nullptr ? std::make_unique<HistoryBaseReader>(*old, index) : nullptr) {}

void HistoryUpdate::beginBase(std::string_view baseKey) {
  baseKey_.assign(baseKey);
  entries_.clear();
  lastFound_ = HistoryBaseTable::kNone;
  expected_ = 0;
  groupsDone_.resize(index_.groups().size());
  const auto groups = index_.groupsOf(baseKey_);
  // A key the old history lacks has nothing of it to keep on a second turn either.
  revisit_ = !groups.empty() && groupsDone_[groups.front()];
  for (std::uint32_t group : groups)
    groupsDone_[group] = true;
  if (reader_ == nullptr || groups.empty()) return;
  const auto step = reader_->load(baseKey_, entries_);
  if (step == HistoryReader::Step::kDamaged) {
    fatalError(historyDamageMessage(shownName_, reader_->damage()));
  }
  if (step == HistoryReader::Step::kFailed) {
    failOperation(reader_->failure(), history_sites::kHistoryRead);
  }
}

std::size_t HistoryUpdate::find(std::string_view fileName) const {
  // The one after the last found, too: the names asked for before any is recorded (a --new
  // run's look over a base before listing it) come in order.
  for (std::size_t guess : {expected_, lastFound_, lastFound_ + 1}) {
    if (guess < entries_.size() && sameBytes(entries_.name(guess), fileName)) {
      return lastFound_ = guess;
    }
  }
  return lastFound_ = entries_.find(fileName);
}

HistoryDate HistoryUpdate::firstListed(std::string_view fileName) const {
  const std::size_t found = find(fileName);
  return found == HistoryBaseTable::kNone ? today_ : entries_.dates(found).firstListed;
}

HistoryDate HistoryUpdate::record(std::string_view fileName) {
  std::size_t found = find(fileName);
  if (found == HistoryBaseTable::kNone) {
    // First listed tonight: held as listed, so that a second listing of the name is the same
    // entry.
    found = entries_.add(fileName, today_, today_);
    entries_.dates(found).listed = true;
    lastFound_ = found;
    write(fileName, today_, today_);
    return today_;
  }
  expected_ = found + 1;
  HistoryDates& dates = entries_.dates(found);
  // On a key's second turn its first turn has written what the old history held, but for an
  // entry past its 60 days (a line twice over is read as one).
  if (!dates.listed && (!revisit_ || historyEntryExpired(dates.lastListed, today_))) {
    write(fileName, dates.firstListed, today_);
  }
  dates.listed = true;
  return dates.firstListed;
}

void HistoryUpdate::write(std::string_view fileName, HistoryDate first, HistoryDate last) {
  checkFileOperation(writer_.write(baseKey_, fileName, first, last),
                     history_sites::kHistoryWrite);
}

void HistoryUpdate::endBase() {
  if (revisit_) return;  // its first turn kept what was not listed
  kept_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const HistoryDates& dates = entries_.dates(i);
    if (!dates.listed && !historyEntryExpired(dates.lastListed, today_)) kept_.push_back(i);
  }
  std::sort(kept_.begin(), kept_.end(),
            [this](std::size_t a, std::size_t b) { return entries_.name(a) < entries_.name(b); });
  for (std::size_t i : kept_) {
    const HistoryDates& dates = entries_.dates(i);
    write(entries_.name(i), dates.firstListed, dates.lastListed);
  }
}

void HistoryUpdate::finish() {
  groupsDone_.resize(index_.groups().size());
  for (std::size_t group = 0; group < index_.groups().size(); ++group) {
    if (groupsDone_[group]) continue;
    beginBase(index_.groups()[group].baseKey);
    endBase();
  }
  checkFileOperation(writer_.finish(), history_sites::kHistoryWrite);
}

}  // namespace veldir
