// The list file never replaces nor becomes a file the run reads, whatever the case of its name,
// whether that file is there yet, whether the list file's name is a link to it, and whether a
// board file is the list file under another name; nor the file behind standard output; nor a
// file that could never be put in place (a kernel file, a mount point, an append-only file),
// which is refused before anything is listed. Through the binary.

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/inode_flags.h"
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

TEST(ListFileGuard, RefusesLastNightsListThatADirectoryFileReachesByAnotherName) {
  // Last night's list is there; a directory file, of a base the reference caller sees or not,
  // is that very file under another name. Where nothing of the kind is, the data folder's
  // names need not each be looked at, and the run lists.
  const std::string kBoard =
      "status path=\"data/\"\n"
      "base \"General\" file=\"GENERAL\"\n"
      "  entry \"FOO.ZIP\" \"A file\" blocks=1\n"
      "base \"Staff\" file=\"STAFF\" access=\"S90\"\n"
      "  entry \"BAR.ZIP\" \"Staff file\" blocks=1\n";
  /// Makes the board's state before the second run; false where this machine cannot (the row
  /// is then skipped). undo, where set, puts things back after the run.
  using Setup = std::function<bool(const BoardFolder&, std::function<void()>& undo)>;
  const auto replacedByLink = [](const char* directoryFile) {
    return [directoryFile](const BoardFolder& board, std::function<void()>&) {
      return std::remove(board.path(directoryFile).c_str()) == 0 &&
             symlink("../FILES.TXT", board.path(directoryFile).c_str()) == 0;
    };
  };
  struct Case {
    const char* what;
    Setup setup;
    bool refused;
  };
  const Case cases[] = {
      {"nothing reaches the list", [](const BoardFolder&, std::function<void()>&) { return true; },
       false},
      {"a link in the data folder to another file",
       [](const BoardFolder& board, std::function<void()>&) {
         return symlink("GENERAL.dir", board.path("data/NOTES.TXT").c_str()) == 0;
       },
       false},
      {"a visible base's directory file a link to the list", replacedByLink("data/GENERAL.dir"),
       true},
      {"a hidden base's directory file a link to the list", replacedByLink("data/STAFF.dir"), true},
      {"a directory file another name (hard link) of the list",
       [](const BoardFolder& board, std::function<void()>&) {
         return std::remove(board.path("data/STAFF.dir").c_str()) == 0 &&
                link(board.path("FILES.TXT").c_str(), board.path("data/STAFF.dir").c_str()) == 0;
       },
       true},
      {"the list mounted on a directory file",
       [](const BoardFolder& board, std::function<void()>& undo) {
         const std::string point = board.path("data/GENERAL.dir");
         if (mount(board.path("FILES.TXT").c_str(), point.c_str(), nullptr, MS_BIND, nullptr) !=
             0) {
           return false;
         }
         undo = [point] { umount2(point.c_str(), MNT_DETACH); };
         return true;
       },
       true},
  };
  for (const Case& c : cases) {
    BoardFolder board(kBoard);
    ASSERT_EQ(runProcess(veldirBinary(), {"FILES.TXT"}, board.path()).exitCode, 0) << c.what;
    const std::string lastNight = board.readFile("FILES.TXT");
    std::function<void()> undo;
    if (!c.setup(board, undo)) {
      std::printf("skipped: %s (cannot be made here)\n", c.what);
      continue;
    }
    const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
    const std::string listAfter = board.readFile("FILES.TXT");
    if (undo) undo();
    if (c.refused) {
      EXPECT_EQ(result.exitCode, 1) << c.what;
      EXPECT_NE(result.output.find("** Unable to open output file \"FILES.TXT\"\n"),
                std::string::npos)
          << c.what << "\n"
          << result.output;
      EXPECT_EQ(listAfter, lastNight) << c.what;
    } else {
      EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
      EXPECT_NE(listAfter.find("FOO.ZIP"), std::string::npos) << c.what;
    }
  }
}

/// The machine's host name.
std::string hostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

/// True where this process may make namespaces of the kinds unshare's options name (root,
/// and a system that lets it).
bool mayUnshare(const std::string& options) {
  return geteuid() == 0 &&
         runProcess("/bin/sh", {"-c", "exec unshare " + options + " true"}, "/").exitCode == 0;
}

TEST(ListFileGuard, RefusesAtOnceAListThatCouldNeverBePutInPlace) {
  const std::string kBoard =
      "status path=\"data/\"\n"
      "base \"General\" file=\"GENERAL\"\n"
      "  entry \"FOO.ZIP\" \"A file\" blocks=1\n";
  const std::string kOldList = "last night's list\r\n";
  const std::string kPublished = "the published list\r\n";
  struct Case {
    const char* what;
    /// Run by sh in the board's folder, "$1" the veldir binary; FILES.TXT and PUBLISHED.TXT are
    /// there before it.
    std::string script;
    /// The options of unshare the script needs ("" for none), for the skip.
    std::string namespaces;
    bool refused;
    /// For a run that is allowed: what its list must hold, as the script shows it on its
    /// standard output.
    std::string shows = "FOO.ZIP";
  };
  // Each check of the host name runs in the script's own UTS namespace: the machine's is never
  // written, whatever veldir does.
  const std::string keepsHostName =
      "before=$(hostname); \"$1\" /proc/sys/kernel/hostname; code=$?; "
      "[ \"$(hostname)\" = \"$before\" ] || echo \"host name changed\"; exit $code";
  const Case cases[] = {
      {"the host name's file on /proc", "exec unshare -u sh -c '" + keepsHostName + "' sh \"$1\"",
       "-u", true},
      {"a /proc file that takes writes: the program's own name", "exec \"$1\" /proc/self/comm", "",
       true},
      {"a /proc file that takes none", "exec \"$1\" /proc/self/status", "", true},
      {"a pipe named /dev/fd/N", "\"$1\" /dev/fd/3 3>&1 >/dev/null", "", false},
      {"a list bind-mounted from its own folder's device",
       "exec unshare -m sh -c 'mount --bind PUBLISHED.TXT FILES.TXT && exec \"$1\" FILES.TXT' sh "
       "\"$1\"",
       "-m", true},
      {"a list bind-mounted from another device, copied over in place",
       "exec unshare -m sh -c 'mkdir other && mount -t tmpfs none other && "
       "cp PUBLISHED.TXT other/ && mount --bind other/PUBLISHED.TXT FILES.TXT && "
       "\"$1\" FILES.TXT >/dev/null && cat other/PUBLISHED.TXT' sh \"$1\"",
       "-m", false},
  };
  const std::string hostBefore = hostName();
  for (const Case& c : cases) {
    if (!c.namespaces.empty() && !mayUnshare(c.namespaces)) {
      std::printf("skipped: %s (needs root and unshare %s)\n", c.what, c.namespaces.c_str());
      continue;
    }
    BoardFolder board(kBoard);
    board.writeFile("FILES.TXT", kOldList);
    board.writeFile("PUBLISHED.TXT", kPublished);
    const auto before = board.files();
    const auto result =
        runProcess("/bin/sh", {"-c", c.script, "sh", veldirBinary()}, board.path());
    if (c.refused) {
      EXPECT_EQ(result.exitCode, 1) << c.what << "\n" << result.errors;
      EXPECT_NE(result.output.find("** Unable to open output file \""), std::string::npos)
          << c.what << "\n"
          << result.output;
      // Refused before the banner: nothing listed, nothing made anywhere in the board.
      EXPECT_EQ(result.output.find("Scanning"), std::string::npos) << c.what;
      EXPECT_EQ(result.output.find("host name changed"), std::string::npos) << c.what;
      EXPECT_EQ(board.files(), before) << c.what;
    } else {
      EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.errors;
      EXPECT_NE(result.output.find(c.shows), std::string::npos) << c.what << "\n"
                                                                 << result.output;
    }
  }
  EXPECT_EQ(hostName(), hostBefore);
}

TEST(ListFileGuard, RefusesAtOnceAnAppendOnlyOrImmutableList) {
  const std::string kBoard =
      "status path=\"data/\"\n"
      "base \"General\" file=\"GENERAL\"\n"
      "  entry \"FOO.ZIP\" \"A file\" blocks=1\n";
  const std::string kOldList = "last night's list\r\n";
  struct Case {
    const char* what;
    int flag;
  };
  const Case cases[] = {{"append-only (chattr +a)", FS_APPEND_FL},
                        {"immutable (chattr +i)", FS_IMMUTABLE_FL}};
  for (const Case& c : cases) {
    BoardFolder board(kBoard);
    board.writeFile("FILES.TXT", kOldList);
    const auto before = board.files();
    if (!testing::changeInodeFlag(board.path("FILES.TXT"), c.flag, true)) {
      std::printf("skipped: %s (the file system or the user may not set it here)\n", c.what);
      continue;
    }
    const auto result = runProcess(veldirBinary(), {"FILES.TXT"}, board.path());
    testing::changeInodeFlag(board.path("FILES.TXT"), c.flag, false);
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_NE(result.output.find("** Unable to open output file \"FILES.TXT\"\n"),
              std::string::npos)
        << c.what << "\n"
        << result.output;
    EXPECT_EQ(result.output.find("Scanning"), std::string::npos) << c.what;
    EXPECT_EQ(board.files(), before) << c.what;
  }
}

}  // namespace
}  // namespace veldir
