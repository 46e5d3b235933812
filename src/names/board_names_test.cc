#include "names/board_names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "names/board_name_rules.h"
#include "names/list_file_reach.h"
#include "platform/steady_clock.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

/// The real file system, counting the lookups and the listings of each folder.
class CountingFileSystem : public MachineFileSystem {
 public:
  using MachineFileSystem::MachineFileSystem;
  bool exists(const std::string& path) override {
    ++lookups;
    return MachineFileSystem::exists(path);
  }
  std::optional<FileStatus> status(const std::string& path) override {
    ++lookups;
    std::optional<FileStatus> status = MachineFileSystem::status(path);
    // As on a board that has stood for a while: its times tell every change made from now on.
    if (status && settled) status->changedLately = false;
    return status;
  }
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        int& error) override {
    ++listings[path];
    return MachineFileSystem::listDirectory(path, error);
  }
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    opened.push_back(path);
    return MachineFileSystem::openRecordFile(path, error);
  }
  std::optional<FileIdentity> identify(const std::string& path) override {
    identified.push_back(path);
    return MachineFileSystem::identify(path);
  }
  bool settled = false;
  int lookups = 0;
  std::vector<std::string> opened;
  std::vector<std::string> identified;
  std::map<std::string, int> listings;
};

/// A board laid out in a scratch directory, the base folder of the file system.
class BoardNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"BBS", "BBS/Data", "C:", "C:/BBS", "dosc", "dosc/bbs"})
      scratch.makeDirectory(folder);
    for (const char* file : {"BBS/STATUS.DAT", "BBS/abc.dat", "BBS/Abc.dat", "BBS/ABC.DAT",
                             "BBS/NOTES.TXT", "BBS/Data/uploads.dat", "BBS/Data/General.DIR",
                             "BBS/Data/GENERALF.DIR", "C:/BBS/STATUS.DAT", "dosc/bbs/status.dat"}) {
      scratch.writeFile(file, "");
    }
  }

  ScratchDirectory scratch;
  CountingFileSystem files{scratch.path()};
  FixedSteadyClock steadyClock;
  BoardNames names{files, {}, steadyClock};
};

TEST_F(BoardNamesTest, ResolvesAsTheBoardsPlatformDoes) {
  struct Case {
    std::string formed;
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
      // ...but not a name the platform has no 8.3 form for.
      {"bbs/STATUS.DAT: xuploads.dat", "BBS/STATUS.DAT: xuploads.dat"},
      {"bbs/NOTES.TXT.1", "BBS/NOTES.TXT.1"},
      {"bbs/NOTES.TXT 1", "BBS/NOTES.TXT 1"},
      {"bbs/data/GENERALF\x01S.dir", "BBS/Data/GENERALF\x01S.dir"},
      // Of several entries equal but for case, an exact match, else the first in byte order.
      {"bbs/Abc.dat", "BBS/Abc.dat"},
      {"bbs/aBC.DAT", "BBS/ABC.DAT"},
      {"c:\\bbs\\status.dat", "C:/BBS/STATUS.DAT"},
      // Where nothing matches, the rest is kept as formed.
      {"BBS/Data/missing.dat", "BBS/Data/missing.dat"},
      {"bbs/NoFolder\\deeper\\x.dat", "BBS/NoFolder/deeper/x.dat"},
      {"bbs/NOTES.TX", "BBS/NOTES.TX"},
      {"bbs/status.dat/x", "BBS/STATUS.DAT/x"},
      // A component that ends in dots or blanks, with no entry of that very name, is looked up
      // without them, by the whole rule: as it stands, by case, by its 8.3 form.
      {"BBS./Data /uploads.dat", "BBS/Data/uploads.dat"},
      {"bbs. . /data./general.dir", "BBS/Data/General.DIR"},
      {"bbs/data/GENERALFILES.dir.", "BBS/Data/GENERALF.DIR"},
      {"bbs/DOTTED./x.dat", "BBS/DOTTED./x.dat"},  // an entry of that very name comes first
      {"bbs/dotted./y.dat", "BBS/Dotted/y.dat"},   // DOTTED. is no case match of it
      {"bbs/Dotted. /y.dat", "BBS/Dotted/y.dat"},
      // Not "." nor "..", nor where nothing would be left.
      {"BBS/./Data/../NOTES.TXT", "BBS/./Data/../NOTES.TXT"},
      {"bbs/.../notes.txt", "BBS/.../notes.txt"},
      {"bbs/ /notes.txt", "BBS/ /notes.txt"},
  };
  for (const char* folder : {"BBS/DOTTED.", "BBS/Dotted"})
    scratch.makeDirectory(folder);
  scratch.writeFile("BBS/DOTTED./x.dat", "");
  scratch.writeFile("BBS/Dotted/y.dat", "");
  for (const Case& c : cases) {
    EXPECT_EQ(names.resolve(c.formed), std::optional<std::string>(c.resolved)) << c.formed;
  }
  for (const char forbidden : std::string("\"*+,:;<=>?[]| ")) {
    const std::string formed = std::string("bbs/data/GENERALF") + forbidden + "S.dir";
    EXPECT_EQ(names.resolve(formed), "BBS/Data/GENERALF" + formed.substr(17)) << formed;
  }
  EXPECT_EQ(names.resolve(std::string("BBS/STATUS.DAT\0x", 16)), std::nullopt);
}

/// Opening a board name, identifying it and resolving it follow one rule: the name as formed
/// where its folders exist as formed, and only where that reaches nothing, the name looked up in
/// its folder, tried again where that is another name.
TEST_F(BoardNamesTest, OpensIdentifiesAndResolvesANameByOneRule) {
  struct Case {
    std::string formed;
    std::vector<std::string> tried;  // the names opened (and identified), in order
    int error;                       // what the open gives: 0, or the failure code
  };
  const Case cases[] = {
      // As formed, it opens: no lookup, no listing.
      {"BBS/Data/uploads.dat", {"BBS/Data/uploads.dat"}, 0},
      // A folder not there as formed: the name is looked up before anything is tried.
      {"bbs\\data\\UPLOADS.DAT", {"BBS/Data/uploads.dat"}, 0},
      // The folders as formed, the file by its letter case: tried as formed, then as found.
      {"BBS/Data/UPLOADS.DAT", {"BBS/Data/UPLOADS.DAT", "BBS/Data/uploads.dat"}, 0},
      {"BBS/Data/GENERALFILES.DIR", {"BBS/Data/GENERALFILES.DIR", "BBS/Data/GENERALF.DIR"}, 0},
      // Missing: the lookup finds the same name, which is not tried again.
      {"BBS/Data/missing.dat", {"BBS/Data/missing.dat"}, ENOENT},
      {"bbs/nofolder/x.dat", {"BBS/nofolder/x.dat"}, ENOENT},
      // A name holding byte 0 opens nothing.
      {std::string("BBS/STATUS.DAT\0x", 16), {}, ENOENT},
  };
  for (const Case& c : cases) {
    BoardNames fresh(files, {}, steadyClock);
    files.opened.clear();
    int error = -1;
    const std::unique_ptr<File> file = fresh.openRecordFile(c.formed, error);
    EXPECT_EQ(error, c.error) << c.formed;
    EXPECT_EQ(file != nullptr, c.error == 0) << c.formed;
    EXPECT_EQ(files.opened, c.tried) << c.formed;

    BoardNames other(files, {}, steadyClock);
    files.identified.clear();
    const std::optional<FileIdentity> identity = other.identify(c.formed);
    EXPECT_EQ(files.identified, c.tried) << c.formed;
    EXPECT_EQ(identity.has_value(), c.error == 0) << c.formed;
    const std::optional<std::string> resolved =
        BoardNames(files, {}, steadyClock).resolve(c.formed);
    if (c.tried.empty()) {
      EXPECT_EQ(resolved, std::nullopt) << c.formed;
    } else {
      EXPECT_EQ(resolved, c.tried.back()) << c.formed;
      if (identity) {
        EXPECT_EQ(identity, files.identify(c.tried.back())) << c.formed;
      }
    }
  }
}

/// The counting file system, whose open of one name fails with a chosen code.
class FailingOpenFileSystem : public CountingFileSystem {
 public:
  FailingOpenFileSystem(std::string base, std::string failing, int code)
      : CountingFileSystem(std::move(base)), failing_(std::move(failing)), code_(code) {}
  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    if (path != failing_) return CountingFileSystem::openRecordFile(path, error);
    opened.push_back(path);
    error = code_;
    return nullptr;
  }

 private:
  std::string failing_;
  int code_;
};

TEST_F(BoardNamesTest, AnOpenThatFailsForTheSystemIsNotLookedUpInItsFolder) {
  // The name exists as formed and its open fails: for a reason of the system (no descriptor
  // left, an I/O error) that is the answer; a name that reaches nothing is looked up.
  const struct {
    int code;
    bool listed;
  } cases[] = {{EMFILE, false}, {EIO, false}, {ENOENT, true}};
  for (const auto& c : cases) {
    FailingOpenFileSystem failing(scratch.path(), "BBS/Data/uploads.dat", c.code);
    BoardNames board(failing, {}, steadyClock);
    int error = 0;
    EXPECT_EQ(board.openRecordFile("BBS/Data/uploads.dat", error), nullptr) << c.code;
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(failing.listings.contains("BBS/Data"), c.listed) << c.code;
  }
}

TEST_F(BoardNamesTest, LeadingSeparatorKeepsTheNameAbsolute) {
  std::string formed = scratch.path() + "\\bbs//DATA/Uploads.Dat";
  formed[0] = '\\';
  EXPECT_EQ(names.resolve(formed), scratch.path() + "/BBS/Data/uploads.dat");
}

TEST_F(BoardNamesTest, ExactNamesCostOneLookupAndFoldersAreReadOnce) {
  EXPECT_EQ(names.resolve("BBS/Data/uploads.dat"), "BBS/Data/uploads.dat");
  EXPECT_EQ(files.lookups, 2);  // the folders as formed, then the file
  EXPECT_EQ(names.folderReads(), 0u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(names.resolve("bbs/data/GENERALFILES.DIR"), "BBS/Data/GENERALF.DIR");
    EXPECT_EQ(names.resolve("bbs\\DATA\\general.dir"), "BBS/Data/General.DIR");
  }
  EXPECT_EQ(files.listings, (std::map<std::string, int>{{".", 1}, {"BBS", 1}, {"BBS/Data", 1}}));
}

TEST_F(BoardNamesTest, AFileMadeAfterItsFolderWasReadIsFoundOnTheNextLookup) {
  files.settled = true;
  EXPECT_EQ(names.resolve("bbs/data/NEW.DIR"), "BBS/Data/NEW.DIR");
  EXPECT_EQ(names.resolve("bbs/data/NEW.DIR"), "BBS/Data/NEW.DIR");
  EXPECT_EQ(files.listings["BBS/Data"], 1);  // the second miss found the folder unchanged
  scratch.writeFile("BBS/Data/new.dir", "");
  EXPECT_EQ(names.resolve("bbs/data/NEW.DIR"), "BBS/Data/new.dir");
  EXPECT_EQ(files.listings["BBS/Data"], 2);

  // A folder that changed so lately that its times might not move again (the board was just
  // written) is listed again at a miss even when its times stand still, once its listing is a
  // second old.
  files.settled = false;
  BoardNames fresh(files, {}, steadyClock);
  EXPECT_EQ(fresh.resolve("bbs/data/LATER.DIR"), "BBS/Data/LATER.DIR");
  scratch.writeFile("BBS/Data/later.dir", "");
  steadyClock.advance(BoardNames::kUntrustedFolderNanoseconds);
  EXPECT_EQ(fresh.resolve("bbs/data/LATER.DIR"), "BBS/Data/later.dir");
}

TEST_F(BoardNamesTest, ADriveVariableNamesTheFolderOfItsLetter) {
  DriveFolders drives;
  drives.set('C', "dosc");
  BoardNames mapped(files, drives, steadyClock);
  EXPECT_EQ(mapped.resolve("C:\\BBS\\STATUS.DAT"), "dosc/bbs/status.dat");
  EXPECT_EQ(mapped.resolve("c:BBS\\STATUS.DAT"), "dosc/bbs/status.dat");
  EXPECT_EQ(mapped.resolve("D:\\BBS\\STATUS.DAT"), "D:/BBS/STATUS.DAT");  // D has none

  // Unset or empty, "C:" is a plain folder beside status.dat.
  drives.set('C', "");
  EXPECT_EQ(BoardNames(files, drives, steadyClock).resolve("c:\\bbs\\status.dat"),
            "C:/BBS/STATUS.DAT");
  EXPECT_EQ(DriveFolders::fromEnvironment([](const char* name) {
              return std::string(name) == "VELDIR_DRIVE_C" ? "" : nullptr;
            }).folderOf('c'),
            std::nullopt);

  // A variable naming a folder that is not there: the names stay as formed, and fail to open.
  drives.set('c', "nowhere");
  EXPECT_EQ(BoardNames(files, drives, steadyClock).resolve("C:\\BBS\\STATUS.DAT"),
            "nowhere/BBS/STATUS.DAT");
}

TEST_F(BoardNamesTest, ExplainsHowEachComponentResolved) {
  DriveFolders drives;
  drives.set('D', "dosc");
  drives.set('E', "nowhere");
  BoardNames mapped(files, drives, steadyClock);
  using Steps = std::vector<std::pair<std::string, NameRule>>;
  struct Case {
    const char* formed;
    Steps steps;
    NameMiss miss;
    const char* missing;
  };
  const Case cases[] = {
      {"c:\\bbs\\status.dat",
       {{"C:", NameRule::kDriveFolder},
        {"BBS", NameRule::kLetterCase},
        {"STATUS.DAT", NameRule::kLetterCase}},
       NameMiss::kNone,
       ""},
      {"D:\\BBS\\STATUS.DAT",
       {{"dosc", NameRule::kDriveVariable},
        {"bbs", NameRule::kLetterCase},
        {"status.dat", NameRule::kLetterCase}},
       NameMiss::kNone,
       ""},
      {"BBS/data//GENERALFILES.DIR",
       {{"BBS", NameRule::kExact},
        {"Data", NameRule::kLetterCase},
        {"GENERALF.DIR", NameRule::kShortForm}},
       NameMiss::kNone,
       ""},
      {"bbs/NoFolder/x.dat", {{"BBS", NameRule::kLetterCase}}, NameMiss::kMissing, "NoFolder"},
      {"bbs/notes.txt/x",
       {{"BBS", NameRule::kLetterCase}, {"NOTES.TXT", NameRule::kLetterCase}},
       NameMiss::kNotFolder,
       "notes.txt"},
      {"E:\\BBS\\STATUS.DAT", {{"nowhere", NameRule::kDriveVariable}}, NameMiss::kMissing, "E:"},
      {"BBS./data. /GENERALFILES.DIR.",
       {{"BBS", NameRule::kTrailingDots},
        {"Data", NameRule::kTrailingDots},
        {"GENERALF.DIR", NameRule::kTrailingDots}},
       NameMiss::kNone,
       ""},
      {"bbs/Data./missing. ",
       {{"BBS", NameRule::kLetterCase}, {"Data", NameRule::kTrailingDots}},
       NameMiss::kMissing,
       "missing. "},
  };
  for (const Case& c : cases) {
    const std::optional<NameResolution> resolution = mapped.explain(c.formed);
    ASSERT_TRUE(resolution) << c.formed;
    Steps steps;
    for (const ComponentResolution& component : resolution->components)
      steps.emplace_back(component.entry, component.rule);
    EXPECT_EQ(steps, c.steps) << c.formed;
    EXPECT_EQ(resolution->miss, c.miss) << c.formed;
    EXPECT_EQ(resolution->missing, c.missing) << c.formed;
    EXPECT_EQ(resolution->path, mapped.resolve(c.formed)) << c.formed;
  }

  // Of several case matches, all of them in byte order, and the first chosen.
  const std::optional<NameResolution> several = mapped.explain("bbs/abC.dat");
  ASSERT_TRUE(several);
  ASSERT_EQ(several->components.size(), 2u);
  EXPECT_EQ(several->components[1].entry, "ABC.DAT");
  EXPECT_EQ(several->components[1].caseMatches,
            (std::vector<std::string>{"ABC.DAT", "Abc.dat", "abc.dat"}));
  EXPECT_TRUE(several->components[0].caseMatches.empty());
}

TEST_F(BoardNamesTest, TellsWhetherANameWouldReachAnEntryYetToBeMade) {
  DriveFolders drives;
  drives.set('C', "dosc");
  BoardNames mapped(files, drives, steadyClock);
  struct Case {
    const char* formed;
    const char* folder;
    const char* leaf;
    bool reaches;
  };
  const Case cases[] = {
      {"BBS/STATUS.DAT", "BBS", "STATUS.DAT", true},
      {"bbs\\status.dat", "BBS", "STATUS.DAT", true},  // by case, the file exists
      {"bbs\\status.dat", "BBS", "status.dat", true},  // exact, once it is made
      {"bbs/notes.txt", "BBS", "NoTeS.TxT", false},    // NOTES.TXT comes first in byte order
      {"bbs/notes.txt", "BBS", "NOTES.TXT", true},
      {"bbs/data/MISSING.DIR", "BBS/Data", "missing.dir", true},
      {"bbs/data/GENERALFILES.DIR", "BBS/Data", "GENERALF.DIR", true},  // its 8.3 form
      {"bbs/data/GENERAL.DIR", "BBS/Data", "general.dir", false},       // General.DIR is first
      {"bbs/data/GENERAL.DIR", "BBS", "GENERAL.DIR", false},            // another folder
      {"C:\\BBS\\NEW.DAT", "dosc/bbs", "new.dat", true},
      {"C:\\BBS\\NEW.DAT", "C:/BBS", "NEW.DAT", false},  // C: stands for dosc
      // Folders and names that end in dots or blanks, reached without them.
      {"BBS./Data /MISSING.DIR", "BBS/Data", "missing.dir", true},
      {"bbs/data/NEW.DIR.", "BBS/Data", "NEW.DIR", true},
      {"bbs/data/NEW.DIR. ", "BBS/Data", "new.dir", true},
      {"bbs/data/GENERALFILES.DIR.", "BBS/Data", "GENERALF.DIR", true},
      {"bbs/data/GENERAL.DIR.", "BBS/Data", "general.dir", false},  // General.DIR is first
      {"bbs/data/NEW.DIR.", "BBS/Data", "NEW.DIR.", true},          // as it stands
      {"bbs/data/NEW.DIR", "BBS/Data", "NEW.DIR.", false},
  };
  ListFileReach reach(mapped);
  for (const Case& c : cases) {
    const std::optional<FileIdentity> folder = files.identify(c.folder);
    ASSERT_TRUE(folder) << c.folder;
    EXPECT_EQ(reach.wouldResolveTo(c.formed, *folder, c.leaf), c.reaches)
        << c.formed << " / " << c.folder << " / " << c.leaf;
  }
}

TEST_F(BoardNamesTest, TellsTheFolderANamesLastComponentLiesIn) {
  DriveFolders drives;
  drives.set('C', "dosc");
  BoardNames mapped(files, drives, steadyClock);
  ListFileReach reach(mapped);
  struct Case {
    std::string formed;
    std::optional<std::string> folder;  // as the file system is given it; none for none
  };
  const Case cases[] = {
      {"bbs/data/MISSING.DIR", "BBS/Data"},  // the folders by case; the file need not exist
      {"BBS/DATA/GENERAL.DIR", "BBS/Data"},  // the same folders written otherwise
      {"BBS./Data /UPLOADS.DAT", "BBS/Data"},
      {"C:\\BBS\\STATUS.DAT", "dosc/bbs"},
      {"STATUS.DAT", "."},                   // the current directory
      {"nowhere/STATUS.DAT", std::nullopt},  // a folder that does not resolve
      {"BBS/Data/", std::nullopt},           // ends in a separator
      {std::string("BBS/\0X", 6), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reach.folderOfLast(c.formed), c.folder) << c.formed;
}

/// Names one after the other, most in the folders of the one before written alike or nearly
/// so: each resolves and reaches the file it would in a resolver that looks at it alone.
TEST_F(BoardNamesTest, ANameLookedUpAfterOthersResolvesAsOnItsOwn) {
  DriveFolders drives;
  drives.set('C', "dosc");
  BoardNames mapped(files, drives, steadyClock);
  // Entries that a name would reach were it cut in the wrong place or taken in the wrong folders.
  scratch.writeFile("C:bbs", "");
  scratch.makeDirectory("dosc/BBS");
  scratch.writeFile("dosc/BBS/uploads.dat", "");
  const std::string absolute = scratch.path() + "/BBS/";
  const std::vector<std::string> inTurn = {
      "BBS/Data/uploads.dat",
      "BBS/Data/General.DIR",
      "BBS/Data/general.dir/",
      "BBS/Data/GENERALFILES.dir",
      "BBS/Data",
      "BBS/Data/",
      "BBS\\Data\\uploads.dat",
      "BBS\\Data\\\\uploads.dat",
      "BBS\\Data\\\\general.dir",
      "bbs\\data\\UPLOADS.DAT",
      "bbs\\data\\missing.dat",
      "bbs\\data\\uploads.dat",
      "bbs",
      "C:bbs",
      "\\BBS",
      "c:",
      "/BBS",
      "C:\\BBS\\STATUS.DAT",
      "BBS/Data/uploads.dat",
      "C:\\BBS\\status.dat",
      "C:/BBS/status.dat",
      "c:/BBS/status.dat",
      "D:/BBS/status.dat",
      "C:\\STATUS.DAT",
      "BBS./Data /uploads.dat",
      "BBS./Data /GENERAL.DIR",
      "BBS./Data/GENERAL.DIR",
      "BBS/NOTES.TXT",
      "BBS/abc.dat",
      "BBS/aBC.DAT",
      absolute + "NOTES.TXT",
      absolute + "notes.txt",
      "/BBS/NOTES.TXT",
      "\\BBS\\NOTES.TXT",
      "BBS/NOTES.TXT",
  };
  for (const std::string& formed : inTurn) {
    BoardNames alone(files, drives, steadyClock);
    EXPECT_EQ(mapped.resolve(formed), alone.resolve(formed)) << formed;
    EXPECT_EQ(mapped.identify(formed), BoardNames(files, drives, steadyClock).identify(formed))
        << formed;
  }
}

}  // namespace
}  // namespace veldir
