/*
 * Runs the entry count rule over directory files built in memory from a size and a claimed count.
 * The claim is cut to the records that follow the header and raised to 0 when negative. A header
 * that cannot be read comes back as a code and call site from tryReadEntryCount, and as a thrown
 * RuntimeFailure from readEntryCount.
 */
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
  // The count is stored low byte first at offsets 79 and 80, so a shorter file has no room for it.
  if (size > 80) {
    const auto bits = static_cast<std::uint16_t>(count);
    state->bytes[79] = static_cast<char>(bits & 0xFF);
    state->bytes[80] = static_cast<char>(bits >> 8);
  }
  return std::make_unique<RecordFile>(std::make_unique<MemoryFile>(state), kFileEntryRecordSize);
}

TEST(TryReadEntryCount, CountsAsTheListingDoes) {
  struct Case {
    std::size_t size;
    std::int16_t header;
    std::int16_t expected;
  };
  // 594 bytes hold four whole records, the header among them, so a claim of 9 becomes 3; the ten
  // bytes left over count for nothing.
  const Case cases[] = {
      {4 * kFileEntryRecordSize, 3, 3}, {4 * kFileEntryRecordSize, 100, 3},
      {4 * kFileEntryRecordSize, 2, 2}, {4 * kFileEntryRecordSize + 10, 9, 3},
      {kFileEntryRecordSize, 5, 0},     {4 * kFileEntryRecordSize, -4, 0},
  };
  for (const Case& c : cases) {
    const EntryCountResult result = tryReadEntryCount(*directoryOf(c.size, c.header));
    EXPECT_EQ(result.failure, 0) << c.size << " " << c.header;
    EXPECT_EQ(result.count, c.expected) << c.size << " " << c.header;
    EXPECT_EQ(readEntryCount(*directoryOf(c.size, c.header)), c.expected);
  }
}

TEST(TryReadEntryCount, ReportsAFileTooShortForItsHeader) {
  const EntryCountResult result = tryReadEntryCount(*directoryOf(kFileEntryRecordSize - 1, 0));
  EXPECT_EQ(result.failure, 100);
  EXPECT_EQ(result.site.segment, sites::kHeaderRead.segment);
  EXPECT_EQ(result.site.offset, sites::kHeaderRead.offset);
  EXPECT_THROW(readEntryCount(*directoryOf(10, 0)), RuntimeFailure);
}

}  // namespace
}  // namespace veldir
