// The list file through the built binary: a run that ends early, however it ends, leaves the
// previous list exactly as it was and no temporary file behind; a good run replaces it keeping its
// mode and owner, follows a symbolic link to the file it names, and writes a FIFO or a file with
// other links in place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/board_folder.h"
#include "support/process_setup.h"
#include "support/run_outcome.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::ProcessResult;
using testing::ProcessSetup;

const std::string kBoard = R"(
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
  entry "TWO.ZIP" "second" blocks=16
)";

const std::string kOldList = "last night's list\r\n";

/// The names in a folder (not below it).
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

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
  EXPECT_EQ(namesIn(folder.path("out")), std::set<std::string>{"FILES.TXT"})
      << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Ends, ListFileEarlyEnd, ::testing::ValuesIn(kEarlyEnds),
                         [](const auto& tested) { return std::string(tested.param.name); });

/// The list the board gives, from a run into a fresh folder.
std::string cleanList() {
  BoardFolder folder(kBoard);
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  return folder.readFile("FILES.TXT");
}

TEST(ListFileReplacement, ReplacedKeepsItsModeOwnerAndGroup) {
  BoardFolder folder(kBoard);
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
  BoardFolder folder(kBoard);
  const mode_t mask = umask(0);
  umask(mask);
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(modeOf(folder.path("FILES.TXT")) & 07777, 0666u & ~mask);
}

TEST(ListFileReplacement, ThroughSymbolicLinksReplacesTheTarget) {
  BoardFolder folder(kBoard);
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
  EXPECT_EQ(namesIn(folder.path("lists")),
            (std::set<std::string>{"CURRENT.TXT", "FILES.TXT", "NEW.TXT"}));
  EXPECT_EQ(namesIn(folder.path()),
            (std::set<std::string>{"DANGLING.TXT", "LINK.TXT", "data", "lists", "status.dat"}));
}

TEST(ListFileReplacement, WithAnotherLinkIsWrittenInPlace) {
  BoardFolder folder(kBoard);
  folder.writeFile("FILES.TXT", kOldList);
  ASSERT_EQ(link(folder.path("FILES.TXT").c_str(), folder.path("PUBLISHED.TXT").c_str()), 0);
  const auto result = testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(folder.readFile("PUBLISHED.TXT"), cleanList());
}

TEST(ListFileReplacement, ThatIsAFifoIsWrittenInPlace) {
  BoardFolder folder(kBoard);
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
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"FILES.TXT", "data", "status.dat"}));
}

}  // namespace
}  // namespace veldir
