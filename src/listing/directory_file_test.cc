/*
 * Checks how readEntryCount limits a header's count to the entries the file holds, on directory
 * files built in memory. A recording observer shows what was reported, and a file one byte short
 * of its header must end the run with nothing reported.
 */
#include "listing/directory_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "listing/call_sites.h"
#include "support/memory_file.h"
#include "support/recording_run_observer.h"

namespace veldir {
namespace {

/// A directory file of the given size in bytes whose header claims count entries.
std::unique_ptr<RecordFile> directoryOf(std::size_t size, std::int16_t count) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes.assign(size, '\0');
  if (size > 80) {
    // The unsigned form keeps a negative count's bits: -4 is 0xFFFC, stored low byte first as FC,
    // FF.
    const auto bits = static_cast<std::uint16_t>(count);
    state->bytes[79] = static_cast<char>(bits & 0xFF);
    state->bytes[80] = static_cast<char>(bits >> 8);
  }
  return std::make_unique<RecordFile>(std::make_unique<MemoryFile>(state), kFileEntryRecordSize);
}

TEST(ReadEntryCount, CountsAsTheListingDoesAndTellsTheHeaderAndTheEntriesHeld) {
  struct Case {
    std::size_t size;
    std::int16_t header;
    std::int16_t expected;
    std::int64_t held;
  };
  // With 10 bytes past four whole records, a header count of 9 still falls to 3: a partial record
  // is no entry.
  const Case cases[] = {
      {4 * kFileEntryRecordSize, 3, 3, 3}, {4 * kFileEntryRecordSize, 100, 3, 3},
      {4 * kFileEntryRecordSize, 2, 2, 3}, {4 * kFileEntryRecordSize + 10, 9, 3, 3},
      {kFileEntryRecordSize, 5, 0, 0},     {4 * kFileEntryRecordSize, -4, 0, 3},
  };
  for (const Case& c : cases) {
    testing::RecordingRunObserver observer;
    EXPECT_EQ(readEntryCount(*directoryOf(c.size, c.header), &observer), c.expected);
    EXPECT_EQ(readEntryCount(*directoryOf(c.size, c.header)), c.expected);
    EXPECT_EQ(observer.told,
              std::vector<std::string>{"count " + std::to_string(c.expected) + " " +
                                       std::to_string(c.header) + " " + std::to_string(c.held)})
        << c.size << " " << c.header;
  }
}

TEST(ReadEntryCount, EndsTheRunOnAFileTooShortForItsHeader) {
  testing::RecordingRunObserver observer;
  try {
    // At 145 bytes the count's own two bytes are present, but the header record is incomplete, so
    // its read fails.
    readEntryCount(*directoryOf(kFileEntryRecordSize - 1, 0), &observer);
    ADD_FAILURE() << "a file too short for its header is counted";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code(), 100);
    EXPECT_EQ(failure.site(), sites::kHeaderRead);
  }
  // The observer is told last, after the read that throws.
  EXPECT_TRUE(observer.told.empty());
}

}  // namespace
}  // namespace veldir
