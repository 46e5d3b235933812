// How often the resolver reads a folder's entries again, on the board in memory with a steady clock
// that the tests move by hand: only where something about the folder moved, and, where its times
// cannot tell a change (dated ahead of the clock), at most once a second.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "names/board_names.h"
#include "platform/steady_clock.h"
#include "support/memory_file_system.h"

namespace veldir {
namespace {

/// How a folder whose entries are kept changes between two lookups of a name missing from it.
enum class FolderChange {
  kNone,
  kFileMadeTimesMoved,  ///< the name's file made, the folder's times moved by it
  kFileMadeTimesKept,   ///< made, the folder's times left as they were (a coarse clock's tick)
  kFolderReplaced,      ///< another folder of that name holding the file, with the same times
};

TEST(BoardNamesReread, KeptEntriesAreReadAgainOnlyWhereSomethingMoved) {
  constexpr std::int64_t kHour = 3'600'000'000'000;
  constexpr std::int64_t kSecond = BoardNames::kUntrustedFolderNanoseconds;
  struct Case {
    const char* name;
    bool datedAhead;  // the folder's times an hour ahead of the clock: they tell no change
    FolderChange change;
    bool foundAtOnce;
    bool foundAfterASecond;
  };
  const Case cases[] = {
      {"ahead, unchanged", true, FolderChange::kNone, false, false},
      {"ahead, times moved", true, FolderChange::kFileMadeTimesMoved, true, true},
      {"ahead, times kept", true, FolderChange::kFileMadeTimesKept, false, true},
      {"ahead, replaced", true, FolderChange::kFolderReplaced, true, true},
      {"past, unchanged", false, FolderChange::kNone, false, false},
      {"past, times moved", false, FolderChange::kFileMadeTimesMoved, true, true},
      // Times that tell every change are trusted however long the run.
      {"past, times kept", false, FolderChange::kFileMadeTimesKept, false, false},
      {"past, replaced", false, FolderChange::kFolderReplaced, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::MemoryFileSystem files;
    files.writeFile("data/OLD.DIR", "");
    if (c.datedAhead) files.setTimes("data", files.now() + kHour, files.now() + kHour);
    FixedSteadyClock steadyClock;
    BoardNames names(files, {}, steadyClock);
    // Misses within the second: the folder is read once, by the first.
    for (int i = 0; i < 100; ++i)
      EXPECT_EQ(names.resolve("data/NEW.DIR"), "data/NEW.DIR");
    EXPECT_EQ(files.listings(), 1);

    const FileStatus before = *files.status("data");
    switch (c.change) {
      case FolderChange::kNone:
        break;
      case FolderChange::kFileMadeTimesMoved:
        files.writeFile("data/new.dir", "");
        break;
      case FolderChange::kFileMadeTimesKept:
        files.writeFile("data/new.dir", "");
        files.setTimes("data", before.modified, before.changed);
        break;
      case FolderChange::kFolderReplaced:
        ASSERT_TRUE(files.remove("data/OLD.DIR"));
        ASSERT_TRUE(files.remove("data"));
        files.writeFile("data/new.dir", "");
        files.setTimes("data", before.modified, before.changed);
        break;
    }
    const std::string atOnce = c.foundAtOnce ? "data/new.dir" : "data/NEW.DIR";
    EXPECT_EQ(names.resolve("data/NEW.DIR"), atOnce);
    steadyClock.advance(kSecond - 1);
    EXPECT_EQ(names.resolve("data/NEW.DIR"), atOnce);
    steadyClock.advance(1);
    EXPECT_EQ(names.resolve("data/NEW.DIR"), c.foundAfterASecond ? "data/new.dir" : "data/NEW.DIR");
  }
}

TEST(BoardNamesReread, AFolderDatedAheadIsReadAtMostOnceASecond) {
  testing::MemoryFileSystem files;
  files.writeFile("data/OLD.DIR", "");
  files.setTimes("data", files.now() + 3'600'000'000'000, files.now());
  FixedSteadyClock steadyClock;
  BoardNames names(files, {}, steadyClock);
  for (int second = 0; second < 3; ++second) {
    for (int miss = 0; miss < 1000; ++miss) {
      EXPECT_EQ(names.resolve("data/MISSING" + std::to_string(miss % 10) + ".DIR"),
                "data/MISSING" + std::to_string(miss % 10) + ".DIR");
      steadyClock.advance(BoardNames::kUntrustedFolderNanoseconds / 1000 - 1);
    }
    // The first of the second's misses read it; a thousand more looked at it only.
    EXPECT_EQ(files.listings(), second + 1) << "second " << second;
    steadyClock.advance(1000);
  }
}

}  // namespace
}  // namespace veldir
