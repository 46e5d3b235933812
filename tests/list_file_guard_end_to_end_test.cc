// The list file never replaces nor becomes a file the run reads, whatever the case of its name,
// whether that file is there yet, and whether the list file's name is a link to it; nor the file
// behind standard output. Through the binary.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/program_process.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::runProcess;
using testing::veldirBinary;

/// A board copied from a DOS disk: upper-case names in its data, lower-case folders and files
/// on the disk but for STATUS.DAT, and a base whose directory file is missing.
const std::string kDosBoard =
    "status path=\"C:\\\\BBS\\\\DATA\\\\\"\n"
    "base \"General\" file=\"GENERAL\"\n"
    "  entry \"FOO.ZIP\" \"A file\" blocks=1\n"
    "base \"Cdrom\" file=\"CDROM\" nodir\n"
    "rename \"status.dat\" \"STATUS.DAT\"\n"
    "rename \"C:/BBS/DATA/uploads.dat\" \"c:/bbs/data/uploads.dat\"\n"
    "rename \"C:/BBS/DATA/verbose.dat\" \"c:/bbs/data/verbose.dat\"\n"
    "rename \"C:/BBS/DATA/GENERAL.dir\" \"c:/bbs/data/general.dir\"\n";

/// A run with the list file given: refused, it ends with the fatal report and changes nothing;
/// allowed, it lists and changes nothing but the list file.
void expectGuarded(const BoardFolder& board, const testing::ProcessResult& result,
                   const std::string& listFile, bool refused) {
  if (refused) {
    EXPECT_EQ(result.exitCode, 1) << listFile;
    EXPECT_NE(result.output.find("** Unable to open output file \"" + listFile + "\"\n"),
              std::string::npos)
        << listFile << "\n"
        << result.output;
    EXPECT_EQ(board.changedFiles(), std::vector<std::string>{}) << listFile;
  } else {
    EXPECT_EQ(result.exitCode, 0) << listFile << "\n" << result.output;
    EXPECT_EQ(board.changedFiles(listFile), std::vector<std::string>{}) << listFile;
  }
}

TEST(ListFileGuard, RefusesEveryNameABoardFileResolvesToOnceItExists) {
  struct Case {
    const char* listFile;
    bool refused;
  };
  const Case cases[] = {
      {"status.dat", true},  // it would be preferred to STATUS.DAT from then on
      {"STATUS.DAT", true},
      {"Status.Dat", false},  // STATUS.DAT still comes first in byte order
      {"c:/bbs/data/general.dir", true},
      {"c:/bbs/data/GENERAL.dir", true},
      {"c:/bbs//data/../data/GENERAL.dir", true},
      {"c:/bbs/data/CDROM.dir", true},  // a base whose directory file is missing
      {"c:/bbs/data/cdrom.DIR", true},
      {"c:/bbs/data/user.lst", true},
      {"c:/bbs/data/VERBOSE.DAT", false},  // verbose.dat is there as formed
      {"c:/bbs/data/uploads.dat", true},
      {"c:/bbs/data/FILES.TXT", false},
      {"FILES.TXT", false},
      // On Linux "\\" is a byte of a file's name: these are files beside status.dat, which no
      // board name reaches.
      {"c:\\bbs\\data\\CDROM.dir", false},
      {"c:/bbs/data\\user.lst", false},
      {"STATUS.DAT\\", false},
  };
  for (const Case& c : cases) {
    BoardFolder board(kDosBoard);
    const auto result = runProcess(veldirBinary(), {c.listFile}, board.path());
    expectGuarded(board, result, c.listFile, c.refused);
  }
}

TEST(ListFileGuard, FollowsTheBoardsFoldersThroughTrailingDotsAndBlanks) {
  // The data path "data. /" reaches the folder data: the directory file missing there, in any
  // letter case, may not be the list; another name in that folder may.
  const std::string board =
      "status path=\"data. /\"\n"
      "base \"General\" file=\"GENERAL\"\n"
      "  entry \"FOO.ZIP\" \"A file\" blocks=1\n"
      "base \"Cdrom\" file=\"CDROM\" nodir\n"
      "rename \"data. /uploads.dat\" \"data/uploads.dat\"\n"
      "rename \"data. /verbose.dat\" \"data/verbose.dat\"\n"
      "rename \"data. /GENERAL.dir\" \"data/GENERAL.dir\"\n";
  struct Case {
    const char* listFile;
    bool refused;
  };
  const Case cases[] = {
      {"data/CDROM.dir", true},  {"data/cdrom.DIR", true},   {"data/user.lst", true},
      {"data/FILES.TXT", false}, {"data/CDROM.dir.", false},  // a name of its own on Linux
  };
  for (const Case& c : cases) {
    BoardFolder folder(board);
    const auto result = runProcess(veldirBinary(), {c.listFile}, folder.path());
    expectGuarded(folder, result, c.listFile, c.refused);
  }
}

TEST(ListFileGuard, RefusesTheFileBehindStandardOutput) {
  struct Case {
    const char* redirection;  // after "veldir "
    const char* logBefore;
  };
  const Case cases[] = {
      {"/dev/stdout > log", ""},
      {"/dev/stdout >> log", "last night's log\n"},
      {"/dev/stderr 2>> log", "last night's log\n"},
  };
  for (const Case& c : cases) {
    BoardFolder board(kDosBoard);
    board.writeFile("log", c.logBefore);
    const std::string command = "'" + veldirBinary() + "' " + c.redirection;
    const auto result = runProcess("/bin/sh", {"-c", command}, board.path());
    EXPECT_EQ(result.exitCode, 1) << c.redirection;
    const std::string log = board.readFile("log");
    EXPECT_TRUE(log.starts_with(c.logBefore)) << c.redirection << "\n" << log;
    const std::string report = log + result.output;
    EXPECT_NE(report.find("** Unable to open output file \"/dev/std"), std::string::npos)
        << c.redirection << "\n"
        << report;
  }
}

TEST(ListFileGuard, JudgesAListFileThatIsALinkByWhereItLeads) {
  /// A symbolic link made before the run: its name and its text.
  struct Link {
    const char* name;
    const char* target;
  };
  struct Case {
    std::vector<Link> links;  // the first is the list file, FILES.TXT
    bool refused;
    /// Where a list that is not refused lands.
    const char* written = nullptr;
  };
  const Case cases[] = {
      // A dangling link is judged by the name it would create.
      {{{"FILES.TXT", "status.dat"}}, true},  // the board's file is STATUS.DAT
      {{{"FILES.TXT", "c:/bbs/data/CDROM.dir"}}, true},
      {{{"FILES.TXT", "c:/bbs/data/user.lst"}}, true},
      {{{"FILES.TXT", "c:/bbs/data/LIST.TXT"}}, false, "c:/bbs/data/LIST.TXT"},
      // A chain of links, the last one relative to its own folder.
      {{{"FILES.TXT", "c:/bbs/data/CURRENT.TXT"}, {"c:/bbs/data/CURRENT.TXT", "cdrom.DIR"}}, true},
      {{{"FILES.TXT", "c:/bbs/data/CURRENT.TXT"}, {"c:/bbs/data/CURRENT.TXT", "LIST.TXT"}},
       false,
       "c:/bbs/data/LIST.TXT"},
  };
  for (const Case& c : cases) {
    BoardFolder board(kDosBoard);
    std::string shown = "FILES.TXT";
    for (const Link& link : c.links) {
      ASSERT_EQ(symlink(link.target, board.path(link.name).c_str()), 0) << link.name;
      shown += std::string(" -> ") + link.target;
    }
    const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
    if (c.refused) {
      EXPECT_EQ(result.exitCode, 1) << shown;
      EXPECT_NE(result.output.find("** Unable to open output file \"FILES.TXT\"\n"),
                std::string::npos)
          << shown << "\n"
          << result.output;
      EXPECT_EQ(board.changedFiles(), std::vector<std::string>{}) << shown;
    } else {
      EXPECT_EQ(result.exitCode, 0) << shown << "\n" << result.output;
      EXPECT_NE(board.readFile(c.written).find("FOO.ZIP"), std::string::npos) << shown;
      EXPECT_EQ(board.changedFiles(c.written), std::vector<std::string>{}) << shown;
    }
  }
}

}  // namespace
}  // namespace veldir
