/*
 * Checks the board builder on a small two-base board, in memory through buildBoardFiles and on
 * disk through writeBoard in a scratch folder. Where whole files are compared, the expected bytes
 * come from the encoders themselves, so the tests pin down paths, file order, sizes and the effect
 * of damage. Reruns into the same folder show that files from an earlier board do not linger.
 */
#include "board_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/record_bytes.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::int16At;
using testing::textAt;

// The entries are named F0, F1 and so on; other fields keep their defaults, including
// writeDirectory, which the tests switch off where they need to.
BaseSpec base(std::string name, std::string fileName, int entries) {
  BaseSpec result;
  result.name = std::move(name);
  result.fileName = std::move(fileName);
  for (int i = 0; i < entries; ++i)
    result.entries.push_back({.fileName = "F" + std::to_string(i)});
  return result;
}

/// A board of two bases, GENERAL with 3 entries and GAMES with 1, and one verbose record.
BoardSpec smallBoard(std::string dataPath) {
  BoardSpec board;
  board.dataPath = std::move(dataPath);
  board.bases = {base("General", "GENERAL", 3), base("Games", "GAMES", 1)};
  board.verbose.resize(1);
  return board;
}

// The pointer leads into files, so the BoardFiles must outlive it; callers keep the result in a
// variable instead of passing a temporary.
const BoardFile* findFile(const BoardFiles& files, const std::string& path) {
  for (const BoardFile& file : files.files) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

TEST(WriteBoard, PutsTheDataFilesWhereDataPathLeads) {
  struct Case {
    std::string dataPath;
    std::string folderPart;  // where the data files go below the board folder
  };
  // The data path is a plain prefix, not a folder name: "BBS" without a closing separator gives
  // BBSuploads.dat beside status.dat, while "data/" gives data/uploads.dat.
  for (const Case& c : {Case{"", ""}, Case{"data/", "data/"},
                        Case{"C:\\BBS\\DATA\\", "C:/BBS/DATA/"}, Case{"BBS", "BBS"}}) {
    SCOPED_TRACE(c.dataPath);
    ScratchDirectory folder;
    const std::vector<std::string> written = writeBoard(smallBoard(c.dataPath), folder.path());
    // Also fixes the order of the returned paths: the three fixed files, then the directory files
    // in base order.
    const std::vector<std::string> expected = {
        folder.path("status.dat"), folder.path(c.folderPart + "uploads.dat"),
        folder.path(c.folderPart + "verbose.dat"), folder.path(c.folderPart + "GENERAL.dir"),
        folder.path(c.folderPart + "GAMES.dir")};
    EXPECT_EQ(written, expected);
    // status.dat keeps the path as it was given, backslashes included; only the names of the files
    // written use "/".
    EXPECT_EQ(textAt(folder.readFile("status.dat"), 0), c.dataPath);
    // One 237-byte record for each of the two bases.
    EXPECT_EQ(folder.readFile(c.folderPart + "uploads.dat").size(), 2 * 237u);
    EXPECT_EQ(folder.readFile(c.folderPart + "verbose.dat").size(), 204u);
    // The entry count of GENERAL sits at byte 79 of its directory file's first record.
    EXPECT_EQ(int16At(folder.readFile(c.folderPart + "GENERAL.dir"), 79), 3);
    // GAMES has one entry, and the header record comes on top of it: two records of 146 bytes.
    EXPECT_EQ(folder.readFile(c.folderPart + "GAMES.dir").size(), 2 * 146u);
  }
}

TEST(WriteBoard, WritesTheEncodedBytes) {
  ScratchDirectory folder;
  const BoardSpec board = smallBoard("data/");
  writeBoard(board, folder.path());
  EXPECT_EQ(folder.readFile("status.dat"), encodeStatusFile(board));
  EXPECT_EQ(folder.readFile("data/uploads.dat"), encodeUploadsFile(board));
  EXPECT_EQ(folder.readFile("data/verbose.dat"), encodeVerboseFile(board));
  EXPECT_EQ(folder.readFile("data/GENERAL.dir"), encodeDirectoryFile(board.bases[0]));
}

TEST(WriteBoard, ABaseWithoutItsDirectoryFileLeavesItMissingEvenOnARerun) {
  ScratchDirectory folder;
  BoardSpec board = smallBoard("data/");
  writeBoard(board, folder.path());
  ASSERT_TRUE(std::filesystem::exists(folder.path("data/GAMES.dir")));
  board.bases[1].writeDirectory = false;
  const std::vector<std::string> written = writeBoard(board, folder.path());
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/GAMES.dir")));
  // status.dat, uploads.dat, verbose.dat and GENERAL.dir; deleted files are not in the returned
  // list.
  EXPECT_EQ(written.size(), 4u);
  EXPECT_EQ(folder.readFile("data/uploads.dat").size(), 2 * 237u);  // the base is still listed
}

TEST(WriteBoard, FailsWhenAFileCannotBeWritten) {
  ScratchDirectory folder;
  std::filesystem::create_directories(folder.path("data/uploads.dat"));  // a folder in the way
  EXPECT_THROW(writeBoard(smallBoard("data/"), folder.path()), std::runtime_error);
}

TEST(BuildBoardFiles, TwoBasesMayShareADirectoryFileOnlyIfOneHasNone) {
  BoardSpec board = smallBoard("");
  // The third base has the file name of the first but no entries, so the count checked below tells
  // whose directory file was kept.
  board.bases.push_back(base("General again", "GENERAL", 0));
  EXPECT_THROW(buildBoardFiles(board), BoardBuildError);
  board.bases.back().writeDirectory = false;
  const BoardFiles files = buildBoardFiles(board);
  ASSERT_NE(findFile(files, "GENERAL.dir"), nullptr);
  EXPECT_EQ(int16At(findFile(files, "GENERAL.dir")->bytes, 79), 3);
  // The third base marks GENERAL.dir missing, but the first one writes it, so finish drops the
  // mark.
  EXPECT_TRUE(files.missing.empty());
}

TEST(BuildBoardFiles, AppliesEachDamageForm) {
  // The header and three entries make 4 * 146 = 584 bytes. The cases below lean on that size: a
  // patch at 590 leaves a gap of six zeros, and a truncate to 600 adds sixteen.
  const std::string dir = encodeDirectoryFile(smallBoard("").bases[0]);  // 4 records, 584 bytes
  struct Case {
    const char* name;
    Damage damage;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"patch inside", PatchDamage{"d/GENERAL.dir", 79, "\x10\x00"},
       dir.substr(0, 79) + std::string("\x10\x00", 2) + dir.substr(81)},
      {"patch past the end", PatchDamage{"d/GENERAL.dir", 590, "AB"},
       dir + std::string(6, '\0') + "AB"},
      {"truncate shorter", TruncateDamage{"d/GENERAL.dir", 300}, dir.substr(0, 300)},
      {"truncate longer", TruncateDamage{"d/GENERAL.dir", 600}, dir + std::string(16, '\0')},
      {"append", AppendDamage{"d/GENERAL.dir", "xyz"}, dir + "xyz"},
      {"backslash path", AppendDamage{"d\\GENERAL.dir", "!"}, dir + "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardSpec board = smallBoard("d/");
    board.damage = {c.damage};
    const BoardFiles files = buildBoardFiles(board);
    ASSERT_NE(findFile(files, "d/GENERAL.dir"), nullptr);
    EXPECT_EQ(findFile(files, "d/GENERAL.dir")->bytes, c.expected);
    // The damage must reach its own file only, so the neighbouring directory file is compared as
    // well.
    EXPECT_EQ(findFile(files, "d/GAMES.dir")->bytes, encodeDirectoryFile(board.bases[1]));
  }
}

TEST(BuildBoardFiles, RemoveAndRenameMoveFilesInOrder) {
  BoardSpec board = smallBoard("data/");
  // Each step sees the result of the one before: the append finds its file only under the name the
  // rename gave it.
  board.damage = {RemoveDamage{"data/verbose.dat"},
                  RenameDamage{"data/GENERAL.dir", "DATA/general.DIR"},
                  AppendDamage{"DATA/general.DIR", "+"}};
  const BoardFiles files = buildBoardFiles(board);
  EXPECT_EQ(findFile(files, "data/verbose.dat"), nullptr);
  EXPECT_EQ(findFile(files, "data/GENERAL.dir"), nullptr);
  ASSERT_NE(findFile(files, "DATA/general.DIR"), nullptr);
  EXPECT_EQ(findFile(files, "DATA/general.DIR")->bytes, encodeDirectoryFile(board.bases[0]) + "+");
  // In sorted order, not damage order: verbose.dat was removed first but comes second, as "G"
  // sorts before "v".
  EXPECT_EQ(files.missing, (std::vector<std::string>{"data/GENERAL.dir", "data/verbose.dat"}));

  ScratchDirectory folder;
  // Writes the undamaged board first, so that the second run has a verbose.dat and a GENERAL.dir
  // to delete.
  writeBoard(smallBoard("data/"), folder.path());
  writeBoard(board, folder.path());
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/verbose.dat")));
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/GENERAL.dir")));
  EXPECT_TRUE(folder.readFile("DATA/general.DIR").ends_with('+'));
}

TEST(BuildBoardFiles, DamageToAFileTheBoardDoesNotHaveNamesTheDamage) {
  struct Case {
    std::vector<Damage> damage;
    std::size_t failing;
  };
  // The later cases start with a step that succeeds, so the reported index has to be 1 and not
  // simply 0. The last two show that a removed file and a renamed file's old name can no longer be
  // damaged.
  const std::vector<Case> cases = {
      {{AppendDamage{"uploads.dat", "x"}}, 0},  // the board's files are under data/
      {{TruncateDamage{"data/uploads.dat", 0}, PatchDamage{"data/NONE.dir", 0, "x"}}, 1},
      {{RemoveDamage{"data/verbose.dat"}, AppendDamage{"data/verbose.dat", "x"}}, 1},
      {{RenameDamage{"data/GAMES.dir", "g.dir"}, RemoveDamage{"data/GAMES.dir"}}, 1},
  };
  for (const Case& c : cases) {
    BoardSpec board = smallBoard("data/");
    board.damage = c.damage;
    try {
      buildBoardFiles(board);
      // Reached only if the build did not throw; without it a case that raises no error would pass
      // unnoticed.
      ADD_FAILURE() << "no error for damage " << c.failing;
    } catch (const BoardBuildError& error) {
      EXPECT_EQ(error.damageIndex(), c.failing);
    }
  }
}

}  // namespace
}  // namespace veldir
