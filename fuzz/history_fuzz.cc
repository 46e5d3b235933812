// The history's readers on any bytes. Where the index takes the file, every base it found reads
// back the same through one base reader in the file's order (reading on through its buffer),
// through another in the other order (each base where it lies) and through loadHistoryBase; and
// an update that lists every entry of every base writes a history that the index takes again,
// holding each of those entries once. Where the index refuses the file, it says why.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "history/history_index.h"
#include "history/history_update.h"
#include "history/history_writer.h"
#include "support/memory_file.h"

namespace {

using namespace veldir;
using fuzzing::require;

using Entries = std::map<std::string, std::pair<int, int>>;

Entries entriesOf(const HistoryBaseTable& table) {
  Entries entries;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const bool added = entries
                           .emplace(std::string(table.name(i)),
                                    std::pair{table.dates(i).firstListed.days,
                                              table.dates(i).lastListed.days})
                           .second;
    require(added, "a base's table holds a name once");
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes.assign(reinterpret_cast<const char*>(data), size);
  MemoryFile file(state);
  HistoryIndex index;
  HistoryDamage damage;
  int failure = 0;
  if (index.build(file, damage, failure) != HistoryReader::Step::kEnd) {
    require(!damage.what.empty() && damage.line != 0, "a refused history says where and why");
    return 0;
  }

  // Each key once, in the order of its first run.
  std::vector<std::string> keys;
  for (const HistoryIndex::Group& group : index.groups()) {
    if (index.groupsOf(group.baseKey).front() ==
        static_cast<std::uint32_t>(&group - index.groups().data())) {
      keys.push_back(group.baseKey);
    }
  }
  std::vector<Entries> forward;
  HistoryBaseReader onward(file, index);
  HistoryBaseTable table;
  std::size_t held = 0;
  for (const std::string& key : keys) {
    require(onward.load(key, table) == HistoryReader::Step::kEnd, "an indexed base reads");
    forward.push_back(entriesOf(table));
    held += table.size();
  }
  HistoryBaseReader back(file, index);
  for (std::size_t i = keys.size(); i-- > 0;) {
    require(back.load(keys[i], table) == HistoryReader::Step::kEnd, "a base reads where it lies");
    require(entriesOf(table) == forward[i], "a base reads the same in either order");
    HistoryBaseEntries map;
    require(loadHistoryBase(file, index, keys[i], map, damage, failure) ==
                HistoryReader::Step::kEnd,
            "loadHistoryBase reads an indexed base");
    Entries fromMap;
    for (const auto& [name, dates] : map)
      fromMap[name] = {dates.firstListed.days, dates.lastListed.days};
    require(fromMap == forward[i], "loadHistoryBase reads what the base reader reads");
  }

  // Tonight lists every entry, on the latest day the history holds (so that no date written is
  // past the format's last year).
  int latest = 0;
  for (const Entries& entries : forward) {
    for (const auto& [name, dates] : entries)
      latest = std::max(latest, dates.second);
  }
  auto newState = std::make_shared<MemoryFileState>();
  MemoryFile newFile(newState);
  HistoryWriter writer(newFile);
  HistoryUpdate update(&file, index, "history", HistoryDate{latest}, writer);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    update.beginBase(keys[i]);
    for (const auto& [name, dates] : forward[i]) {
      require(update.firstListed(name).days == dates.first, "an entry keeps its first date");
      require(update.record(name).days == dates.first, "a recorded entry keeps its first date");
    }
    update.endBase();
  }
  update.finish();
  MemoryFile reread(newState);
  HistoryIndex again;
  require(again.build(reread, damage, failure) == HistoryReader::Step::kEnd,
          "the new history reads whole");
  require(again.entries() == held, "the new history holds every entry once");
  return 0;
}
