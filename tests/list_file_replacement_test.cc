// The list file through the built binary: a run that ends early, however it ends, leaves the
// previous list exactly as it was and no temporary file behind, and the next run removes those of
// killed runs; a good run replaces it keeping its mode, owner, access control list and extended
// attributes, has it on the disk before it ends, follows a symbolic link to the file it names
// (but not one the system's protection of sticky folders would refuse), and writes a FIFO or a
// file with other links in place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/board_folder.h"
#include "support/process_setup.h"
#include "support/run_outcome.h"
#include "support/scratch_directory.h"
#include "support/two_entry_board.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::ProcessResult;
using testing::ProcessSetup;

using testing::kOldList;
using testing::kTwoEntryBoard;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

/// A tmpfs of a few pages mounted on a folder for the test's lifetime; mounted() is false where
/// the tests may not mount (not root, no mount namespace rights).
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const std::string& options) : folder_(folder) {
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

/// A board whose list runs to some 400 KiB, so that the list file is written while the
/// listing goes on, not only at its close.
std::string bigBoard() {
  std::string board = "status path=\"data/\"\nbase \"Big\" file=\"BIG\"\n";
  for (int i = 0; i < 5000; ++i)
    board += "  entry \"F" + std::to_string(i) + ".ZIP\" \"" + std::string(50, 'd') + "\"\n";
  return board;
}

/// Runs veldir with the list file out/FILES.TXT and a FIFO as its prefile, holding the FIFO's
/// writing end open with one line in it, and sends signalNumber once veldir has read that line
/// and waits for more.
ProcessResult runBlockedAndSignalled(const std::string& folder, int signalNumber) {
  const std::string fifo = folder + "/slow.txt";
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  return testing::runProcess(
      testing::veldirBinary(), {"out/FILES.TXT", "slow.txt"}, folder, 60, [&](pid_t child) {
        EXPECT_TRUE(testing::signalWhileWaitingOnPrefile(fifo, child, signalNumber));
      });
}

struct EarlyEnd {
  const char* name;
  /// The list folder is a tmpfs too small for the list.
  bool smallDisk;
  /// Sent while veldir waits on its prefile; 0 for a run that ends by itself.
  int sent;
  /// What the board lacks, if anything.
  const char* removed;
  int exitCode;
  int signal;
};

void PrintTo(const EarlyEnd& c, std::ostream* os) {
  *os << c.name;
}

const EarlyEnd kEarlyEnds[] = {
    {"uploadsMissing", false, 0, "data/uploads.dat", 1, 0},
    {"diskFullMidListing", true, 0, nullptr, 101, 0},
    {"ctrlC", false, SIGINT, nullptr, 255, 0},
    {"sigterm", false, SIGTERM, nullptr, -1, SIGTERM},
    {"sighup", false, SIGHUP, nullptr, -1, SIGHUP},
};

class ListFileEarlyEnd : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(ListFileEarlyEnd, LeavesThePreviousListAndNoTemporaryFile) {
  const EarlyEnd& c = GetParam();
  BoardFolder folder(bigBoard());
  if (c.removed) std::filesystem::remove(folder.path(c.removed));
  folder.makeDirectory("out");
  SmallDisk disk(folder.path("out"), "size=32k");
  if (c.smallDisk && !disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
  folder.writeFile("out/FILES.TXT", kOldList);
  ASSERT_EQ(chmod(folder.path("out/FILES.TXT").c_str(), 0640), 0);

  const ProcessResult result =
      c.sent != 0 ? runBlockedAndSignalled(folder.path(), c.sent)
                  : testing::runProcess(testing::veldirBinary(), {"out/FILES.TXT"}, folder.path());

  EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
  EXPECT_EQ(result.signal, c.signal);
  EXPECT_EQ(folder.readFile("out/FILES.TXT"), kOldList);
  EXPECT_EQ(modeOf(folder.path("out/FILES.TXT")) & 07777, 0640u);
  EXPECT_EQ(entryNamesIn(folder.path("out")), std::set<std::string>{"FILES.TXT"})
      << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Ends, ListFileEarlyEnd, ::testing::ValuesIn(kEarlyEnds),
                         [](const auto& tested) { return std::string(tested.param.name); });

/// The list the board gives, from a run into a fresh folder.
std::string cleanList() {
  BoardFolder folder(kTwoEntryBoard);
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  return folder.readFile("FILES.TXT");
}

TEST(ListFileReplacement, ReplacedKeepsItsModeOwnerAndGroup) {
  BoardFolder folder(kTwoEntryBoard);
  folder.writeFile("FILES.TXT", kOldList);
  ASSERT_EQ(chmod(folder.path("FILES.TXT").c_str(), 0604), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(folder.path("FILES.TXT").c_str(), 65534, 100), 0);
  }
  struct stat old {};
  ASSERT_EQ(stat(folder.path("FILES.TXT").c_str(), &old), 0);

  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  struct stat now {};
  ASSERT_EQ(stat(folder.path("FILES.TXT").c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino) << "written in place, not replaced";
  EXPECT_EQ(now.st_mode & 07777, 0604u);
  EXPECT_EQ(now.st_uid, old.st_uid);
  EXPECT_EQ(now.st_gid, old.st_gid);
  EXPECT_EQ(folder.readFile("FILES.TXT"), cleanList());
}

TEST(ListFileReplacement, NewGetsTheModeOfANewFile) {
  BoardFolder folder(kTwoEntryBoard);
  const mode_t mask = umask(0);
  umask(mask);
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(modeOf(folder.path("FILES.TXT")) & 07777, 0666u & ~mask);
}

TEST(ListFileReplacement, ThroughSymbolicLinksReplacesTheTarget) {
  BoardFolder folder(kTwoEntryBoard);
  folder.makeDirectory("lists");
  folder.writeFile("lists/FILES.TXT", kOldList);
  ASSERT_EQ(symlink("FILES.TXT", folder.path("lists/CURRENT.TXT").c_str()), 0);
  ASSERT_EQ(symlink("lists/CURRENT.TXT", folder.path("LINK.TXT").c_str()), 0);
  ASSERT_EQ(symlink("lists/NEW.TXT", folder.path("DANGLING.TXT").c_str()), 0);
  const std::string list = cleanList();

  for (const char* name : {"LINK.TXT", "DANGLING.TXT"}) {
    const auto result = testing::runProcess(testing::veldirBinary(), {name}, folder.path());
    EXPECT_EQ(result.exitCode, 0) << name;
    EXPECT_TRUE(S_ISLNK(modeOf(folder.path(name)))) << name << " is no longer a link";
  }
  EXPECT_EQ(folder.readFile("lists/FILES.TXT"), list);
  EXPECT_EQ(folder.readFile("lists/NEW.TXT"), list);
  EXPECT_TRUE(S_ISLNK(modeOf(folder.path("lists/CURRENT.TXT"))));
  EXPECT_EQ(entryNamesIn(folder.path("lists")),
            (std::set<std::string>{"CURRENT.TXT", "FILES.TXT", "NEW.TXT"}));
  EXPECT_EQ(entryNamesIn(folder.path()),
            (std::set<std::string>{"DANGLING.TXT", "LINK.TXT", "data", "lists", "status.dat"}));
}

TEST(ListFileReplacement, WithAnotherLinkIsWrittenInPlace) {
  BoardFolder folder(kTwoEntryBoard);
  folder.writeFile("FILES.TXT", kOldList);
  ASSERT_EQ(link(folder.path("FILES.TXT").c_str(), folder.path("PUBLISHED.TXT").c_str()), 0);
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(folder.readFile("PUBLISHED.TXT"), cleanList());
}

TEST(ListFileReplacement, ThatIsAFifoIsWrittenInPlace) {
  BoardFolder folder(kTwoEntryBoard);
  ASSERT_EQ(mkfifo(folder.path("FILES.TXT").c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] {
    const int fd = open(folder.path("FILES.TXT").c_str(), O_RDONLY);
    char chunk[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0;)
      read.append(chunk, static_cast<std::size_t>(n));
    if (fd >= 0) close(fd);
  });
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  // A reader still waiting for a writer (veldir never opened the FIFO) is let go.
  const int unblock = open(folder.path("FILES.TXT").c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) close(unblock);
  reader.join();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(S_ISFIFO(modeOf(folder.path("FILES.TXT"))));
  EXPECT_EQ(read, cleanList());
  EXPECT_EQ(entryNamesIn(folder.path()),
            (std::set<std::string>{"FILES.TXT", "data", "status.dat"}));
}

TEST(ListFileReplacement, ThatIsAPipesDescriptorIsWrittenAsAStream) {
  // /dev/fd/3 is a link of /proc whose text ("pipe:[...]") names no file: the system follows it.
  BoardFolder folder(kTwoEntryBoard);
  const std::string command = "{ '" + testing::veldirBinary() +
                              "' /dev/fd/3 3>&1 >/dev/null; echo \"veldir ended $?\" >&2; } | cat";
  const auto result = testing::runProcess("/bin/sh", {"-c", command}, folder.path());
  EXPECT_EQ(result.errors, "veldir ended 0\n");
  EXPECT_EQ(result.output, cleanList());
  EXPECT_EQ(entryNamesIn(folder.path()), (std::set<std::string>{"data", "status.dat"}));
}

/// The names in a folder that veldir's temporary list files take.
std::set<std::string> temporaryNamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const std::string& name : entryNamesIn(folder))
    if (name.starts_with(".veldir-")) names.insert(name);
  return names;
}

TEST(ListFileReplacement, RemovesTheTemporaryFilesOfKilledRunsOnly) {
  BoardFolder folder(kTwoEntryBoard);
  folder.makeDirectory("out");
  folder.writeFile("out/FILES.TXT", kOldList);
  std::vector<pid_t> killed;
  for (int run = 0; run < 3; ++run) {
    const std::string fifo = folder.path("slow.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto result = testing::runProcess(
        testing::veldirBinary(), {"out/FILES.TXT", "slow.txt"}, folder.path(), 60,
        [&](pid_t child) {
          killed.push_back(child);
          EXPECT_TRUE(testing::signalWhileWaitingOnPrefile(fifo, child, SIGKILL));
        });
    EXPECT_EQ(result.signal, SIGKILL);
    std::filesystem::remove(fifo);
  }
  ASSERT_FALSE(temporaryNamesIn(folder.path("out")).empty())
      << "the killed runs left no temporary file to remove";

  // Of veldir's pattern but to be kept: a live process's, not a regular file, another user's,
  // in another folder; and a name that only looks like it.
  const std::string dead = std::to_string(killed.front());
  const std::string live = ".veldir-" + std::to_string(getpid()) + "-1.tmp";
  std::set<std::string> kept = {"FILES.TXT", live, ".veldir-" + dead + "-2.tmp.old",
                                ".veldir-" + dead + "-3.tmp"};
  folder.writeFile("out/" + live, "");
  folder.writeFile("out/.veldir-" + dead + "-2.tmp.old", "");
  folder.makeDirectory("out/.veldir-" + dead + "-3.tmp");
  if (geteuid() == 0) {
    const std::string others = ".veldir-" + dead + "-4.tmp";
    folder.writeFile("out/" + others, "");
    ASSERT_EQ(chown(folder.path("out/" + others).c_str(), testing::kNobody, 0), 0);
    kept.insert(others);
  }
  const std::string elsewhere = ".veldir-" + dead + "-5.tmp";
  folder.writeFile(elsewhere, "");

  const auto result =
      testing::runProcess(testing::veldirBinary(), {"out/FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(folder.readFile("out/FILES.TXT"), cleanList());
  EXPECT_EQ(entryNamesIn(folder.path("out")), kept);
  EXPECT_TRUE(std::filesystem::exists(folder.path(elsewhere)));
}

TEST(ListFileReplacement, FollowsALinkInAStickyFolderOnlyAsTheSystemWould) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t kRoot = 0;
  constexpr uid_t kOther = testing::kNobody;
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool targetExists;
    bool followed;
    /// The list file is a link of the test's own, beside status.dat, to the one in pub/.
    bool throughAnotherLink = false;
  };
  const Case cases[] = {
      {"another user's link in a sticky folder", 01777, kRoot, kOther, true, false},
      {"another user's dangling link in a sticky folder", 01777, kRoot, kOther, false, false},
      {"the same, at the end of a chain", 01777, kRoot, kOther, true, false, true},
      {"the user's own link in a sticky folder", 01777, kRoot, kRoot, true, true},
      {"the folder owner's link in a sticky folder", 01777, kOther, kOther, true, true},
      {"another user's link, sticky but not world-writable", 01775, kRoot, kOther, true, true},
      {"another user's link, world-writable but not sticky", 0777, kRoot, kOther, true, true},
  };
  const std::string list = cleanList();
  for (const Case& c : cases) {
    BoardFolder folder(kTwoEntryBoard);
    folder.makeDirectory("pub");
    ASSERT_EQ(chmod(folder.path("pub").c_str(), c.folderMode), 0);
    ASSERT_EQ(chown(folder.path("pub").c_str(), c.folderOwner, 0), 0);
    if (c.targetExists) folder.writeFile("victim.txt", kOldList);
    ASSERT_EQ(symlink("../victim.txt", folder.path("pub/LIST.TXT").c_str()), 0);
    ASSERT_EQ(lchown(folder.path("pub/LIST.TXT").c_str(), c.linkOwner, 0), 0);
    std::string listFile = "pub/LIST.TXT";
    if (c.throughAnotherLink) {
      ASSERT_EQ(symlink("pub/LIST.TXT", folder.path("FILES.TXT").c_str()), 0);
      listFile = "FILES.TXT";
    }
    const std::set<std::string> before = entryNamesIn(folder.path());

    const auto result = testing::runProcess(testing::veldirBinary(), {listFile}, folder.path());
    if (c.followed) {
      EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.output;
      EXPECT_EQ(folder.readFile("victim.txt"), list) << c.name;
    } else {
      EXPECT_EQ(result.exitCode, 1) << c.name;
      EXPECT_NE(result.output.find("** Unable to open output file \"" + listFile + "\""),
                std::string::npos)
          << c.name << "\n"
          << result.output;
      EXPECT_EQ(std::filesystem::exists(folder.path("victim.txt")), c.targetExists) << c.name;
      if (c.targetExists) {
        EXPECT_EQ(folder.readFile("victim.txt"), kOldList) << c.name;
      }
      EXPECT_EQ(entryNamesIn(folder.path()), before) << c.name;
    }
    EXPECT_EQ(entryNamesIn(folder.path("pub")), std::set<std::string>{"LIST.TXT"}) << c.name;
  }
}

/// What a command prints to standard output; fails the test when it does not end 0.
std::string outputOf(const std::string& command, const std::string& folder) {
  const auto result = testing::runProcess("/bin/sh", {"-c", command}, folder);
  EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.errors;
  return result.output;
}

TEST(ListFileReplacement, ReplacedKeepsItsAccessListAndExtendedAttributes) {
  BoardFolder folder(kTwoEntryBoard);
  folder.writeFile("FILES.TXT", kOldList);
  const std::string path = folder.path("FILES.TXT");
  if (setxattr(path.c_str(), "user.probe", "x", 1, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
  removexattr(path.c_str(), "user.probe");
  const auto acl = testing::runProcess(
      "/bin/sh", {"-c", "setfacl -m u:65534:r,g:65534:rw FILES.TXT"}, folder.path());
  if (acl.errors.find("Operation not supported") != std::string::npos)
    GTEST_SKIP() << "no access control lists on this file system";
  ASSERT_EQ(acl.exitCode, 0) << "setfacl (package acl): " << acl.errors;
  outputOf("setfattr -n user.origin -v nightly FILES.TXT && setfattr -n user.empty FILES.TXT",
           folder.path());
  const std::string aclBefore = outputOf("getfacl --omit-header FILES.TXT", folder.path());
  const std::string attributesBefore =
      outputOf("getfattr --absolute-names -d -m '^user\\.' FILES.TXT", folder.path());
  ASSERT_NE(aclBefore.find("user:nobody:r--"), std::string::npos) << aclBefore;
  ASSERT_NE(attributesBefore.find("user.origin=\"nightly\""), std::string::npos)
      << attributesBefore;
  struct stat old {};
  ASSERT_EQ(stat(path.c_str(), &old), 0);

  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  struct stat now {};
  ASSERT_EQ(stat(path.c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino) << "written in place, not replaced";
  EXPECT_EQ(now.st_mode, old.st_mode);
  EXPECT_EQ(folder.readFile("FILES.TXT"), cleanList());
  EXPECT_EQ(outputOf("getfacl --omit-header FILES.TXT", folder.path()), aclBefore);
  EXPECT_EQ(outputOf("getfattr --absolute-names -d -m '^user\\.' FILES.TXT", folder.path()),
            attributesBefore);
}

/// One system call of a trace written by strace -y: its name, its arguments as printed, and its
/// result.
struct TracedCall {
  std::string name;
  std::string arguments;
  std::string result;
};

std::vector<TracedCall> tracedCalls(const std::string& trace) {
  static const std::regex call(R"(^(?:\d+ +)?(\w+)\((.*)\) += (\S+).*$)");
  std::vector<TracedCall> calls;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch found;
    if (std::regex_match(line, found, call)) calls.push_back({found[1], found[2], found[3]});
  }
  return calls;
}

/// The index of the first call from start whose name begins with name, that succeeded (but
/// for exit_group, which returns nothing), and whose arguments match pattern; calls.size() when
/// there is none.
std::size_t findCall(const std::vector<TracedCall>& calls, std::size_t start,
                     const std::string& name, const std::string& pattern) {
  const std::regex wanted(pattern);
  for (std::size_t i = start; i < calls.size(); ++i) {
    if (calls[i].name.starts_with(name) && (calls[i].result == "0" || name == "exit_group") &&
        std::regex_search(calls[i].arguments, wanted)) {
      return i;
    }
  }
  return calls.size();
}

TEST(ListFileReplacement, IsOnTheDiskBeforeTheRunEndsZero) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_FAIL() << "strace is not installed";
  struct Case {
    const char* name;
    bool oldList;
    bool hardLinked;
  };
  const Case cases[] = {
      {"replaced", true, false},
      {"new", false, false},
      {"copied over a hard-linked list", true, true},
  };
  for (const Case& c : cases) {
    BoardFolder folder(kTwoEntryBoard);
    if (c.oldList) folder.writeFile("FILES.TXT", kOldList);
    if (c.hardLinked) link(folder.path("FILES.TXT").c_str(), folder.path("LINKED.TXT").c_str());
    const auto result =
        testing::runProcess("/usr/bin/strace",
                            {"-f", "-qq", "-y", "-o", "trace.txt", "-e",
                             "trace=fsync,fdatasync,syncfs,rename,renameat,renameat2,exit_group",
                             testing::veldirBinary(), "FILES.TXT"},
                            folder.path());
    const std::string trace = folder.readFile("trace.txt");
    if (result.exitCode != 0 && trace.find("exit_group") == std::string::npos)
      GTEST_SKIP() << "strace cannot trace here: " << result.errors;
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.output;
    const std::vector<TracedCall> calls = tracedCalls(trace);
    const std::size_t exit = findCall(calls, 0, "exit_group", "^0$");
    ASSERT_LT(exit, calls.size()) << c.name << "\n" << trace;
    const std::string folderName = "<" + folder.path() + ">";  // no regex character in it
    if (c.hardLinked) {
      const std::size_t synced = findCall(calls, 0, "fsync", "<" + folder.path() + "/FILES.TXT>");
      EXPECT_LT(synced, exit) << c.name << ": no fsync of the list before exit 0\n" << trace;
      continue;
    }
    const std::size_t renamed = findCall(calls, 0, "rename", R"(\.veldir-[0-9]+-[0-9a-f]+\.tmp)");
    ASSERT_LT(renamed, calls.size()) << c.name << ": no rename\n" << trace;
    const std::size_t synced = findCall(calls, 0, "fsync", R"(/\.veldir-[0-9]+-[0-9a-f]+\.tmp>$)");
    EXPECT_LT(synced, renamed) << c.name << ": no fsync of the list before its rename\n" << trace;
    const std::size_t folderSynced = findCall(calls, renamed, "fsync", folderName + "$");
    EXPECT_LT(folderSynced, exit) << c.name << ": no fsync of the folder after the rename\n"
                                  << trace;
  }
}

}  // namespace
}  // namespace veldir
