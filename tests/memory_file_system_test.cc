// The board in memory that whole runs use: it must answer as the machine's files do where the
// program looks (kinds, listings, times, the list file's replacement).

#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/memory_list_file_probe.h"

namespace veldir {
namespace {

using testing::MemoryFileSystem;

TEST(MemoryFileSystem, ListsInByteOrderAndTellsKindsAsTheMachinesFilesDo) {
  MemoryFileSystem files;
  // No folder is made first: writing a file brings its parent folders into being, here "data" and
  // then "data/sub".
  files.writeFile("data/b.dir", "b");
  // The leading "./" is dropped, so this lands beside b.dir. Names keep their letter case, so the
  // two stay separate files.
  files.writeFile("./data/B.dir", "B");
  files.writeFile("data/sub/x", "x");
  files.writeFile("data.txt", "t");
  // Byte order puts 'B' (0x42) before 'b' (0x62). Only direct children are listed: "sub" appears
  // but its "x" does not, and data.txt is not taken for part of "data" although its name begins
  // the same way.
  EXPECT_EQ(files.listDirectory("data"), (std::vector<std::string>{"B.dir", "b.dir", "sub"}));
  EXPECT_EQ(files.listDirectory("."), (std::vector<std::string>{"data", "data.txt"}));
  int error = 0;
  EXPECT_EQ(files.listDirectory("data.txt", error), std::nullopt);
  EXPECT_EQ(error, ENOTDIR);
  EXPECT_EQ(files.listDirectory("nothing", error), std::nullopt);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(files.openRecordFile("data/sub", error), nullptr);
  EXPECT_EQ(error, ENOENT);  // a folder fails as a missing file
  // Opened as text, a folder is told apart from a missing file, unlike in the record open above.
  EXPECT_EQ(files.openTextFile("data", error), nullptr);
  EXPECT_EQ(error, EISDIR);
  // A doubled slash counts as one, so this spelling reaches the file written as "data/b.dir".
  auto file = files.openRecordFile("data//b.dir", error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), 1);
  EXPECT_TRUE(files.status("data")->isFolder);
  EXPECT_NE(files.identify("data/b.dir"), files.identify("data/B.dir"));
}

TEST(MemoryFileSystem, AFolderTimesMoveWhenAnEntryComesOrGoes) {
  MemoryFileSystem files;
  files.writeFile("data/a", "");
  const auto before = files.status("data");
  files.writeFile("data/a", "changed");  // a file's bytes are no change of its folder
  EXPECT_EQ(files.status("data")->modified, before->modified);
  files.writeFile("data/b", "");
  const auto added = files.status("data");
  // Strictly greater, so the clock must step between two changes; equal times would hide the new
  // entry from a caller that compares them.
  EXPECT_GT(added->modified, before->modified);
  EXPECT_TRUE(files.remove("data/b"));
  EXPECT_GT(files.status("data")->modified, added->modified);
  // "data/a" is still inside.
  EXPECT_FALSE(files.remove("data"));  // not empty
}

TEST(MemoryFileSystem, TimesSetAheadOfItsClockReadAsChangedLately) {
  MemoryFileSystem files;
  files.makeFolder("data");
  EXPECT_FALSE(files.status("data")->changedLately);
  struct Case {
    std::int64_t modified, changed;
    bool lately;
  };
  // The boundary is the clock itself: a time equal to now() is not late, one unit past it is, and
  // either of the two times is enough. The cases are built before the loop starts, so the last two
  // hold only while setTimes and status leave the clock where it was.
  for (const Case c : {Case{1, 1, false}, Case{files.now(), files.now(), false},
                       Case{files.now() + 1, 1, true}, Case{1, files.now() + 1, true}}) {
    ASSERT_TRUE(files.setTimes("data", c.modified, c.changed));
    const auto status = files.status("data");
    EXPECT_EQ(status->modified, c.modified);
    EXPECT_EQ(status->changed, c.changed);
    EXPECT_EQ(status->changedLately, c.lately) << c.modified << " " << c.changed;
  }
  EXPECT_FALSE(files.setTimes("nothing", 1, 1));
}

TEST(MemoryFileSystem, TheListFileTakesThePlaceOfTheOldOneOnlyAtTheClose) {
  MemoryFileSystem files;
  files.writeFile("FILES.TXT", "old");
  int error = 0;
  auto discarded = files.createTextFile("FILES.TXT", error);
  ASSERT_NE(discarded, nullptr);
  EXPECT_TRUE(discarded->replacesAtClose());
  // The answer is 0 for success, not the 3 bytes taken.
  EXPECT_EQ(discarded->write("new", 3), 0);
  discarded->discard();
  EXPECT_EQ(files.readFile("FILES.TXT"), "old");
  auto closed = files.createTextFile("FILES.TXT", error);
  EXPECT_EQ(closed->write("new", 3), 0);
  // Written but not yet closed: a reader still gets the old bytes.
  EXPECT_EQ(files.readFile("FILES.TXT"), "old");
  EXPECT_EQ(closed->close(), 0);
  EXPECT_EQ(files.readFile("FILES.TXT"), "new");
  // Unlike writeFile, this open does not make the missing parent folder.
  EXPECT_EQ(files.createTextFile("missing/FILES.TXT", error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

TEST(MemoryListFileProbe, AnswersTheGuardAsABoardWithoutLinks) {
  MemoryFileSystem files;
  files.writeFile("data/GENERAL.DIR", "g");
  files.writeFile("FILES.TXT", "last night's list");
  testing::MemoryListFileProbe probe(files);
  // Starts at -1 so that the 0 expected below shows the probe set it.
  int error = -1;
  EXPECT_EQ(probe.listFileTarget("FILES.TXT", error), "FILES.TXT");
  EXPECT_EQ(error, 0);
  // A file's number of names is not told, so no name is taken for its only one.
  const std::optional<LinkedFile> list = probe.linkedFile("FILES.TXT");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->identity, files.identify("FILES.TXT"));
  EXPECT_EQ(list->links, 0u);
  EXPECT_EQ(probe.linkedFile("missing"), std::nullopt);
  // The folder exists, yet the probe gives no answer for it.
  EXPECT_EQ(probe.plainFolder("data"), std::nullopt);
  EXPECT_FALSE(probe.listFileNeverPutInPlace("FILES.TXT"));
  probe.neverInPlace("FILES.TXT");
  EXPECT_TRUE(probe.listFileNeverPutInPlace("FILES.TXT"));
  // The mark holds for the name it was given, not for the whole board.
  EXPECT_FALSE(probe.listFileNeverPutInPlace("OTHER.TXT"));
}

}  // namespace
}  // namespace veldir
