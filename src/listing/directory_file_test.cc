#include "listing/directory_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "listing/call_sites.h"
#include "support/memory_file.h"

namespace veldir {
namespace {

/// A directory file of the given size in bytes whose header claims count entries.
std::unique_ptr<RecordFile> directoryOf(std::size_t size, std::int16_t count) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes.assign(size, '\0');
  if (size > 80) {
    const auto bits = static_cast<std::uint16_t>(count);
    state->bytes[79] = static_cast<char>(bits & 0xFF);
    state->bytes[80] = static_cast<char>(bits >> 8);
  }
  return std::make_unique<RecordFile>(std::make_unique<MemoryFile>(state), kFileEntryRecordSize);
}

/// Keeps what readEntryCount tells an observer of the count.
struct CountWatcher : RunObserver {
  void fileOpened(RunFile, const std::string&, int, RecordFile*) override {}
  AccessObserver* baseMet(std::int64_t, const FileBaseRecord&) override { return nullptr; }
  void entriesCounted(std::int16_t count, std::int16_t header, std::int64_t after) override {
    ++told;
    listed = count;
    stored = header;
    held = after;
  }
  void stepWouldEnd(RunFile, const RunEnd&) override {}
  bool listFileJudged(bool, bool) override { return true; }
  void argumentMet(const std::string&, bool) override {}

  int told = 0;
  std::int16_t listed = -1;
  std::int16_t stored = -1;
  std::int64_t held = -1;
};

TEST(ReadEntryCount, CountsAsTheListingDoesAndTellsTheHeaderAndTheEntriesHeld) {
  struct Case {
    std::size_t size;
    std::int16_t header;
    std::int16_t expected;
    std::int64_t held;
  };
  const Case cases[] = {
      {4 * kFileEntryRecordSize, 3, 3, 3}, {4 * kFileEntryRecordSize, 100, 3, 3},
      {4 * kFileEntryRecordSize, 2, 2, 3}, {4 * kFileEntryRecordSize + 10, 9, 3, 3},
      {kFileEntryRecordSize, 5, 0, 0},     {4 * kFileEntryRecordSize, -4, 0, 3},
  };
  for (const Case& c : cases) {
    CountWatcher watcher;
    EXPECT_EQ(readEntryCount(*directoryOf(c.size, c.header), &watcher), c.expected);
    EXPECT_EQ(readEntryCount(*directoryOf(c.size, c.header)), c.expected);
    EXPECT_EQ(watcher.told, 1) << c.size << " " << c.header;
    EXPECT_EQ(watcher.listed, c.expected) << c.size << " " << c.header;
    EXPECT_EQ(watcher.stored, c.header) << c.size << " " << c.header;
    EXPECT_EQ(watcher.held, c.held) << c.size << " " << c.header;
  }
}

TEST(ReadEntryCount, EndsTheRunOnAFileTooShortForItsHeader) {
  CountWatcher watcher;
  try {
    readEntryCount(*directoryOf(kFileEntryRecordSize - 1, 0), &watcher);
    ADD_FAILURE() << "a file too short for its header is counted";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code(), 100);
    EXPECT_EQ(failure.site(), sites::kHeaderRead);
  }
  EXPECT_EQ(watcher.told, 0);
}

}  // namespace
}  // namespace veldir
