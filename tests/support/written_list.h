#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_date.h"
#include "listing/list_forms.h"
#include "listing/run.h"
#include "platform/interrupt.h"
#include "screen/screen_output.h"
#include "support/memory_file.h"
#include "support/memory_file_system.h"
#include "support/memory_list_file_probe.h"

namespace veldir::testing {

/// One entry for writtenList: its file name and description, and its dates where it has them.
struct DatedEntry {
  std::string fileName;
  std::string description;
  std::optional<EntryDates> dates;
};

/// The dates of an entry first listed on first and last listed on last, both YYYY-MM-DD.
inline EntryDates listedDates(std::string_view first, std::string_view last) {
  return EntryDates{parseIsoDate(first).value(), parseIsoDate(last).value()};
}

/// The list file that the form's writer, told dates, writes of one prefile line and one base
/// ("Uploads", number 0, in the byte form) holding entries, driven as the scan drives it: the
/// bytes of the file.
inline std::string writtenList(ListForm form, ListDates dates,
                               const std::vector<DatedEntry>& entries) {
  NoOutput noOutput;
  ManualInterrupt interrupt;
  Console console(noOutput, interrupt);
  const FixedClock clock(CalendarDate{2027, 1, 4}, TimeOfDay{3, 0, 0});
  const FixedSteadyClock steadyClock;
  MemoryFileSystem files;
  MemoryListFileProbe probe(files);
  Run run(Platform{console, clock, steadyClock, files, probe});
  run.status.sizeColumnFlag = true;
  run.referenceUser.sl = 50;

  auto state = std::make_shared<MemoryFileState>();
  std::unique_ptr<ListWriter> list =
      makeListWriter(form, std::make_unique<MemoryFile>(state), "FILES.LST", std::nullopt, dates);
  FileBaseRecord base;
  base.name.assign("Uploads");
  ListContents contents;
  contents.add(0, "Uploads", static_cast<std::int32_t>(entries.size()));
  EXPECT_EQ(list->begin(), 0);
  EXPECT_EQ(list->prefileLine("Welcome"), 0);
  list->beginBases(run, static_cast<std::int32_t>(entries.size()), std::move(contents));
  list->baseHeading(base, 0);
  for (const DatedEntry& given : entries) {
    FileEntryRecord entry;
    entry.fileName.assign(given.fileName);
    entry.description.assign(given.description);
    entry.blocks = 10;
    list->fileEntry(entry, false, ExtendedLines{}, given.dates ? &*given.dates : nullptr);
  }
  list->endBase(static_cast<std::int32_t>(entries.size()));
  EXPECT_EQ(list->close(), 0);
  return state->bytes;
}

}  // namespace veldir::testing
