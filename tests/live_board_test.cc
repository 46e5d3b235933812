// A board that changes while veldir reads it: the built binary runs again and again while a
// second thread appends entries to the directory files, rewrites their header counts and the
// records of uploads.dat (a base turning visible or hidden between the two passes), cuts
// uploads.dat short and regrows it, and cuts verbose.dat to nothing and regrows it. Every run
// ends normally or with the runtime failure report of a record that went missing, never with a
// signal, and the progress display never shows a total below 0 or a percentage outside 0 to
// 100.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "board_builder.h"
#include "support/program_process.h"
#include "support/run_outcome.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

constexpr int kBases = 4;
constexpr int kEntriesPerBase = 40;
constexpr int kMostRuns = 200;
constexpr auto kMostTime = std::chrono::seconds(20);

BoardSpec liveBoard() {
  BoardSpec board;
  board.dataPath = "data/";
  for (int b = 0; b < kBases; ++b) {
    BaseSpec base{.name = "Base " + std::to_string(b), .fileName = "BASE" + std::to_string(b)};
    for (int e = 0; e < kEntriesPerBase; ++e) {
      base.entries.push_back({.fileName = "F" + std::to_string(e) + ".ZIP",
                              .description = "entry " + std::to_string(e),
                              .blocks = e * 10,
                              .verboseIndex = e % 5 == 0 ? e / 5 : -1});
    }
    board.bases.push_back(base);
  }
  for (int v = 0; v < kEntriesPerBase / 5; ++v) {
    board.verbose.push_back({.lines = {"extended " + std::to_string(v), "second line", "", ""}});
  }
  return board;
}

/// A descriptor opened for writing, closed at the end.
class Descriptor {
 public:
  explicit Descriptor(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

/// Changes the board's files in place, as a board that is in use does.
class BoardChanger {
 public:
  BoardChanger(const std::string& folder, const BoardSpec& board)
      : uploads_(folder + "/data/uploads.dat"),
        verbose_(folder + "/data/verbose.dat"),
        uploadsBytes_(encodeUploadsFile(board)),
        verboseBytes_(encodeVerboseFile(board)),
        random_(4711) {
    for (const BaseSpec& base : board.bases) {
      directories_.push_back(
          std::make_unique<Descriptor>(folder + "/data/" + base.fileName + ".dir"));
      directorySize_.push_back(static_cast<off_t>(encodeDirectoryFile(base).size()));
      BaseSpec hidden = base;
      hidden.accessCondition = "S90";
      visible_.push_back(encodeBaseRecord(base));
      hidden_.push_back(encodeBaseRecord(hidden));
    }
    entry_ = encodeEntryRecord({.fileName = "NEW.ZIP", .description = "appended", .blocks = 1});
  }

  /// Makes one change, chosen at random.
  void changeOnce() {
    const auto base = pick(kBases);
    const int fd = directories_[base]->fd();
    switch (pick(6)) {
      case 0: {  // a new entry, or the file back to its first size once it has grown a lot
        const off_t size = lseek(fd, 0, SEEK_END);
        if (size > directorySize_[base] + 40 * 146) {
          expect(ftruncate(fd, directorySize_[base]) == 0);
        } else {
          expect(pwrite(fd, entry_.data(), entry_.size(), size) == 146);
        }
        break;
      }
      case 1: {  // a partial record at the end
        const off_t size = lseek(fd, 0, SEEK_END);
        expect(pwrite(fd, entry_.data(), 1 + pick(145), size) > 0);
        break;
      }
      case 2: {  // a header count from the ones a damaged or busy board shows
        static const int kCounts[] = {0, 1, 5, kEntriesPerBase, 1000, 32767, -1, -32768};
        const int count = kCounts[pick(std::size(kCounts))];
        const char bytes[2] = {static_cast<char>(count & 0xFF),
                               static_cast<char>((count >> 8) & 0xFF)};
        expect(pwrite(fd, bytes, 2, 79) == 2);
        break;
      }
      case 3: {  // a base turns hidden or visible
        const std::string& record = pick(2) == 0 ? visible_[base] : hidden_[base];
        expect(pwrite(uploads_.fd(), record.data(), record.size(),
                      static_cast<off_t>(base * record.size())) == 237);
        break;
      }
      case 4: {  // uploads.dat cut to fewer bases (none, at times), then whole again
        expect(ftruncate(uploads_.fd(), static_cast<off_t>(pick(kBases) * 237)) == 0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        expect(pwrite(uploads_.fd(), uploadsBytes_.data(), uploadsBytes_.size(), 0) ==
               static_cast<ssize_t>(uploadsBytes_.size()));
        break;
      }
      default: {  // verbose.dat cut to nothing, then regrown
        expect(ftruncate(verbose_.fd(), 0) == 0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        expect(pwrite(verbose_.fd(), verboseBytes_.data(), verboseBytes_.size(), 0) ==
               static_cast<ssize_t>(verboseBytes_.size()));
        break;
      }
    }
  }

  int failures() const { return failures_; }

 private:
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  void expect(bool done) {
    if (!done) ++failures_;
  }

  Descriptor uploads_;
  Descriptor verbose_;
  std::vector<std::unique_ptr<Descriptor>> directories_;
  std::vector<off_t> directorySize_;
  std::vector<std::string> visible_;
  std::vector<std::string> hidden_;
  std::string uploadsBytes_;
  std::string verboseBytes_;
  std::string entry_;
  std::mt19937 random_;
  int failures_ = 0;
};

/// The total the transcript's row 7 shows, if any.
std::optional<long> totalShown(const std::string& transcript) {
  static const std::regex row("Scanning directory lists \\.\\.\\.\\.\\. (-?[0-9]+) files total\\.");
  std::smatch found;
  if (!std::regex_search(transcript, found, row)) return std::nullopt;
  return std::stol(found[1].str());
}

TEST(LiveBoard, RunsWhileTheBoardChangesEndNormallyOrReportAMissingRecord) {
  ScratchDirectory folder;
  const BoardSpec board = liveBoard();
  writeBoard(board, folder.path());
  BoardChanger changer(folder.path(), board);

  std::atomic<bool> stop = false;
  int changes = 0;
  std::thread changing([&] {
    constexpr int kMostChanges = 2'000'000;
    while (!stop && changes < kMostChanges) {
      changer.changeOnce();
      ++changes;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });

  int runs = 0;
  int normalEnds = 0;
  const auto deadline = std::chrono::steady_clock::now() + kMostTime;
  while (runs < kMostRuns && std::chrono::steady_clock::now() < deadline) {
    const auto result =
        testing::runProcess(testing::veldirBinary(), {"FILES.TXT"}, folder.path(), 20);
    ++runs;
    SCOPED_TRACE("run " + std::to_string(runs));
    ASSERT_EQ(result.signal, 0) << "killed: a crash or a hang";
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(testing::endsAsItsCodeSays(result.exitCode, result.output, {0, 100}));
    const std::optional<long> total = totalShown(result.output);
    EXPECT_GE(total.value_or(0), 0) << result.output;
    if (result.exitCode == 0) ++normalEnds;
    if (::testing::Test::HasFailure()) break;
  }
  stop = true;
  changing.join();
  EXPECT_EQ(changer.failures(), 0) << "the board could not be changed";
  EXPECT_GT(changes, runs) << "the board hardly changed during the runs";
  EXPECT_GT(normalEnds, 0);
  RecordProperty("runs", runs);
  RecordProperty("changes", changes);
}

}  // namespace
}  // namespace veldir
