#include "console/board_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// The real file system, counting the lookups a resolution makes.
class CountingFileSystem : public PosixFileSystem {
 public:
  bool exists(const std::string& path) override {
    ++lookups;
    return PosixFileSystem::exists(path);
  }
  std::optional<std::vector<std::string>> listDirectory(const std::string& path) override {
    ++listings;
    return PosixFileSystem::listDirectory(path);
  }
  int lookups = 0;
  int listings = 0;
};

/// A board laid out in a scratch directory that is the current directory for the test.
class BoardPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"BBS", "BBS/Data", "C:", "C:/BBS"})
      scratch.makeDirectory(folder);
    for (const char* file : {"BBS/STATUS.DAT", "BBS/abc.dat", "BBS/Abc.dat", "BBS/ABC.DAT",
                             "BBS/NOTES.TXT", "BBS/Data/uploads.dat", "BBS/Data/General.DIR",
                             "BBS/Data/GENERALF.DIR", "C:/BBS/STATUS.DAT"}) {
      scratch.writeFile(file, "");
    }
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(saved), 0); }

  ScratchDirectory scratch;
  CountingFileSystem files;
  char saved[4096] = {};
};

TEST_F(BoardPathTest, ResolvesAsTheBoardsPlatformDoes) {
  struct Case {
    const char* formed;
    const char* resolved;
  };
  const Case cases[] = {
      {"BBS/Data/uploads.dat", "BBS/Data/uploads.dat"},
      {"bbs\\data\\UPLOADS.DAT", "BBS/Data/uploads.dat"},
      {"BBS//Data\\\\uploads.dat", "BBS/Data/uploads.dat"},
      {"bbs/data/general.dir", "BBS/Data/General.DIR"},
      // A name longer than 8.3 is tried cut to it when nothing matches it whole.
      {"bbs/data/GENERALFILES.dir", "BBS/Data/GENERALF.DIR"},
      {"bbs\\notes.txt1", "BBS/NOTES.TXT"},
      // Of several entries equal but for case, an exact match, else the first in byte order.
      {"bbs/Abc.dat", "BBS/Abc.dat"},
      {"bbs/aBC.DAT", "BBS/ABC.DAT"},
      {"c:\\bbs\\status.dat", "C:/BBS/STATUS.DAT"},
      // Where nothing matches, the rest is kept as formed.
      {"BBS/Data/missing.dat", "BBS/Data/missing.dat"},
      {"bbs/NoFolder\\deeper\\x.dat", "BBS/NoFolder/deeper/x.dat"},
      {"bbs/NOTES.TX", "BBS/NOTES.TX"},
      {"bbs/status.dat/x", "BBS/STATUS.DAT/x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveBoardPath(files, c.formed), std::optional<std::string>(c.resolved))
        << c.formed;
  }
}

TEST_F(BoardPathTest, LeadingSeparatorKeepsTheNameAbsolute) {
  std::string formed = scratch.path() + "\\bbs//DATA/Uploads.Dat";
  formed[0] = '\\';
  EXPECT_EQ(resolveBoardPath(files, formed), scratch.path() + "/BBS/Data/uploads.dat");
}

TEST_F(BoardPathTest, NameHoldingByteZeroOpensNothing) {
  EXPECT_EQ(resolveBoardPath(files, std::string("BBS/STATUS.DAT\0x", 16)), std::nullopt);
  EXPECT_EQ(exactBoardPath(std::string("BBS/STATUS.DAT\0x", 16)), std::nullopt);
}

TEST(ExactBoardPathTest, IsTheNameAsFormedWithItsSeparatorsMadeSlashes) {
  const struct {
    const char* formed;
    const char* exact;
  } cases[] = {
      {"bbs\\data\\UPLOADS.DAT", "bbs/data/UPLOADS.DAT"},
      {"\\x//y\\", "/x/y/"},
      {"C:\\BBS\\\\status.dat", "C:/BBS/status.dat"},
      {"status.dat", "status.dat"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exactBoardPath(c.formed), std::optional<std::string>(c.exact)) << c.formed;
  }
}

TEST_F(BoardPathTest, ListsAFolderOnlyWhereTheExactNameIsMissing) {
  EXPECT_EQ(resolveBoardPath(files, "BBS/Data/uploads.dat"), "BBS/Data/uploads.dat");
  EXPECT_EQ(files.lookups, 1);  // the whole name at once
  EXPECT_EQ(files.listings, 0);
  EXPECT_EQ(resolveBoardPath(files, "BBS\\Data//uploads.dat"), "BBS/Data/uploads.dat");
  EXPECT_EQ(files.lookups, 2);
  EXPECT_EQ(files.listings, 0);
  EXPECT_EQ(resolveBoardPath(files, "BBS/data/GENERALFILES.DIR"), "BBS/Data/GENERALF.DIR");
  EXPECT_EQ(files.listings, 2);  // "data" in BBS, then the file in Data once for both tries
}

}  // namespace
}  // namespace veldir
