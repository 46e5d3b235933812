// Signals that reach the built binary while it runs, on a pseudo-terminal or through a pipe. Each
// run is held at a known point by a FIFO the test controls (a prefile it has not written yet, a
// list file it does not read), so that a signal comes while veldir waits there, not by chance.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/board_folder.h"
#include "support/process_setup.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"
#include "support/terminal_process.h"
#include "synthetic_board.h"

namespace veldir {
namespace {

using testing::BoardFolder;
using testing::PseudoTerminalRun;
using testing::runOnPseudoTerminal;
using testing::veldirBinary;

constexpr tcflag_t kEchoes = ECHO | ECHOCTL;
constexpr int kTimeoutSeconds = 60;

const char kOneBaseBoard[] = "status path=\"data/\"\nbase \"Only\" file=\"ONLY\"\n";

/// A descriptor owned by the test.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

/// The system call poll() makes (some systems have only ppoll).
#ifdef SYS_poll
constexpr long kPollCall = SYS_poll;
#else
constexpr long kPollCall = SYS_ppoll;
#endif

/// True when the process's main thread waits for the terminal, as /proc shows it: in a write to
/// standard output, or in the poll with which the live screen's writes wait for it to take more.
bool waitsForTheTerminal(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first;
  in >> number >> first;  // "running" when it is not in a system call
  return in && (number == kPollCall || number == SYS_ppoll ||
                (number == SYS_write && first == "0x1"));
}

/// True when the process has target open.
bool hasOpen(pid_t pid, const std::string& target) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    char link[4096];
    const std::string name = folder + "/" + entry->d_name;
    const ssize_t n = readlink(name.c_str(), link, sizeof link);
    if (n > 0 && std::string(link, static_cast<std::size_t>(n)) == target) found = true;
  }
  closedir(listing);
  return found;
}

/// The write end of a FIFO that veldir opens as a prefile; invalid until veldir has it open.
int openFifoWriter(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

/// How a test holds the terminal's output.
enum class Hold {
  kCtrlS,  // typed, as a user holds it: flow control, which a typed Ctrl-C lets go again
  /// tcflow(TCOOFF), which only its own TCOON lets go: a terminal that takes nothing whatever
  /// the program does, as one that no longer reads.
  kNothingTaken,
};

/// Holds the terminal's output; true once a write to it would wait. The probe byte a write
/// sends before that reaches the test's side only.
bool stopOutput(const PseudoTerminalRun& run, const Descriptor& terminal, Hold hold) {
  const char stop = '\x13';
  if (hold == Hold::kCtrlS ? write(run.leader, &stop, 1) != 1
                           : tcflow(terminal.get(), TCOOFF) != 0) {
    return false;
  }
  for (int i = 0; i < 1000; ++i) {
    if (write(terminal.get(), "", 1) < 0 && errno == EAGAIN) return true;
    usleep(10 * 1000);
  }
  return false;
}

/// A run held by a prefile FIFO until the terminal's output is held, then let go: once the
/// banner waits for the terminal, signalNumber is sent.
struct HeldRun {
  testing::TerminalProcessResult result;
  bool stopped = false;
  double signalledAt = -1;
};

HeldRun signalWhileOutputIsHeld(Hold hold, int signalNumber) {
  HeldRun held;
  BoardFolder board(kOneBaseBoard);
  const std::string fifo = board.path("header.txt");
  if (mkfifo(fifo.c_str(), 0600) != 0) return held;
  Descriptor terminal;
  bool released = false;
  held.result = runOnPseudoTerminal(
      veldirBinary(), {"FILES.TXT", "header.txt"}, board.path(), 80, 25, kTimeoutSeconds,
      [&](const PseudoTerminalRun& run) {
        if (!terminal.open()) {
          terminal.reset(open(run.followerName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
          held.stopped = terminal.open() && stopOutput(run, terminal, hold);
        } else if (!released) {
          // veldir waits for the prefile; once it has read it, the banner goes out, and waits.
          Descriptor writer(openFifoWriter(fifo));
          released = writer.open() && write(writer.get(), "Header\r\n", 8) == 8;
        } else if (held.signalledAt < 0 && waitsForTheTerminal(run.child)) {
          kill(run.child, signalNumber);
          held.signalledAt = run.seconds;
        }
      });
  // Whatever the run did, the test's hold goes before the terminal does.
  if (terminal.open() && hold == Hold::kNothingTaken) tcflow(terminal.get(), TCOON);
  return held;
}

TEST(SignalOnTerminal, SigtermWhileOutputIsStoppedEndsWithinASecond) {
  const HeldRun held = signalWhileOutputIsHeld(Hold::kCtrlS, SIGTERM);
  ASSERT_TRUE(held.stopped) << "Ctrl-S did not stop the terminal's output";
  ASSERT_GE(held.signalledAt, 0) << "veldir never waited for the terminal";
  EXPECT_EQ(held.result.signal, SIGTERM);
  EXPECT_LT(held.result.seconds - held.signalledAt, 1.0);
  EXPECT_EQ(held.result.localModes & kEchoes, kEchoes);
}

// SIGINT sent from outside (kill -INT) while the run waits for the terminal ends it as a typed
// Ctrl-C does, at once: where the terminal holds the output with Ctrl-S, the output goes on as
// for a typed Ctrl-C, and "^C" is shown; where the terminal takes nothing at all, what it does
// not take within a moment is left out. The terminal's modes come back either way.
TEST(SignalOnTerminal, SigintWhileOutputIsHeldEndsTheRunWithinASecond) {
  for (const Hold hold : {Hold::kCtrlS, Hold::kNothingTaken}) {
    const bool ctrlS = hold == Hold::kCtrlS;
    const HeldRun held = signalWhileOutputIsHeld(hold, SIGINT);
    ASSERT_TRUE(held.stopped) << ctrlS << ": the terminal's output was not held";
    ASSERT_GE(held.signalledAt, 0) << ctrlS << ": veldir never waited for the terminal";
    EXPECT_EQ(held.result.signal, 0) << ctrlS;
    EXPECT_EQ(held.result.exitCode, 255) << ctrlS;
    EXPECT_LT(held.result.seconds - held.signalledAt, 1.0) << ctrlS;
    EXPECT_EQ(held.result.localModes & kEchoes, kEchoes) << ctrlS;
    if (ctrlS) {
      EXPECT_NE(held.result.output.find("^C"), std::string::npos) << held.result.output;
    }
  }
}

TEST(SignalOnTerminal, CtrlCEndsAPrefileThatNeverEnds) {
  BoardFolder board(kOneBaseBoard);
  ASSERT_EQ(symlink("/dev/zero", board.path("zero.txt").c_str()), 0);  // a line with no end
  bool typed = false;
  const auto result =
      runOnPseudoTerminal(veldirBinary(), {"FILES.TXT", "zero.txt"}, board.path(), 80, 25,
                          kTimeoutSeconds, [&](const PseudoTerminalRun& run) {
                            if (!typed && hasOpen(run.child, "/dev/zero")) {
                              typed = write(run.leader, "\x03", 1) == 1;
                            }
                          });
  ASSERT_TRUE(typed);
  EXPECT_EQ(result.exitCode, 255);
  // "^C" once (the terminal does not echo the key) and the line end, in the start-up colour;
  // the terminal turns the line feed into CR LF.
  EXPECT_EQ(result.output, "\x1b[0;93;40m^C\r\r\n\x1b[0m");
}

/// A board whose list runs far past what a pipe holds: a list file that is a FIFO nobody reads
/// keeps veldir waiting in the middle of the scan, with the screen drawn.
class SignalDuringScan : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<ScratchDirectory>();
    SyntheticBoardOptions options;
    options.entries = 20000;
    writeSyntheticBoard(options, folder_->path());
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static std::unique_ptr<ScratchDirectory> folder_;
};

std::unique_ptr<ScratchDirectory> SignalDuringScan::folder_;

TEST_P(SignalDuringScan, RestoresTheTerminalAndEndsByIt) {
  const int signalNumber = GetParam();
  const std::string fifo = folder_->path("FILES.TXT");
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Descriptor reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader.open());
  const int capacity = fcntl(reader.get(), F_GETPIPE_SZ);
  double quietSince = -1;
  std::size_t seen = 0;
  bool sent = false;
  const auto result = runOnPseudoTerminal(veldirBinary(), {"FILES.TXT"}, folder_->path(), 80, 25,
                                          kTimeoutSeconds, [&](const PseudoTerminalRun& run) {
                                            int waiting = 0;
                                            ioctl(reader.get(), FIONREAD, &waiting);
                                            // Once the list file is full and no frame has come for
                                            // a while, none is held back.
                                            if (waiting < capacity || run.output.size() != seen) {
                                              seen = run.output.size();
                                              quietSince = run.seconds;
                                            } else if (!sent && run.seconds - quietSince > 0.2) {
                                              kill(run.child, signalNumber);
                                              sent = true;
                                            }
                                          });
  ASSERT_TRUE(sent) << "veldir never waited for the list file";
  EXPECT_EQ(result.signal, signalNumber);
  EXPECT_EQ(result.localModes & kEchoes, kEchoes);
  EXPECT_NE(result.output.find("Scanning directory lists"), std::string::npos);
  // The pen reset and the cursor where the program had it.
  static const std::regex restore("\x18\x1b\\[0m\x1b\\[[0-9]+;[0-9]+H$");
  EXPECT_TRUE(std::regex_search(result.output, restore)) << result.output.substr(
      result.output.size() - std::min<std::size_t>(40, result.output.size()));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringScan,
                         ::testing::Values(SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGXFSZ, SIGXCPU, SIGABRT, SIGSEGV, SIGBUS),
                         [](const auto& tested) {
                           return std::string(sigabbrev_np(tested.param));
                         });

/// A signal veldir starts with ignored: sent while veldir waits for a prefile, it changes
/// nothing, and the run ends as usual.
class IgnoredSignal : public ::testing::TestWithParam<int> {};

TEST_P(IgnoredSignal, StaysIgnored) {
  const int signalNumber = GetParam();
  BoardFolder board(kOneBaseBoard);
  const std::string fifo = board.path("header.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  testing::ProcessSetup setup;
  setup.ignoredSignals = {signalNumber};
  bool sent = false;
  setup.whileRunning = [&](pid_t child) {
    Descriptor writer;
    for (int i = 0; i < 1000 && !writer.open(); ++i) {
      writer.reset(openFifoWriter(fifo));
      if (!writer.open()) usleep(10 * 1000);
    }
    if (!writer.open()) return;
    sent = kill(child, signalNumber) == 0;
    [[maybe_unused]] const ssize_t n = write(writer.get(), "Header\r\n", 8);
  };
  const auto result =
      testing::runProcessWith(setup, veldirBinary(), {"FILES.TXT", "header.txt"}, board.path());
  ASSERT_TRUE(sent);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(board.readFile("FILES.TXT").substr(0, 8), "Header\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignal,
                         ::testing::Values(SIGINT, SIGHUP, SIGTERM, SIGQUIT),
                         [](const auto& tested) {
                           return std::string(sigabbrev_np(tested.param));
                         });

}  // namespace
}  // namespace veldir
