// Damage sweeps over a small board: every data file cut at every byte offset, and rounds of
// random damage to about 1% of every file's bytes. The runs go in-process (thousands of them
// take seconds), then a few hundred through the built binary. Every run ends in a defined way,
// leaves the board's files as they were, and never crashes, hangs or trips a sanitizer.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board_builder.h"
#include "support/in_process_run.h"
#include "support/memory_board.h"
#include "support/program_process.h"
#include "support/run_outcome.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::endsAsItsCodeSays;

// Four bases (one hidden), twelve entries, five extended descriptions.
const std::string kSweepBoard = R"(
status path="data/"
base "\x031General" file="GENERAL" noratio
  entry "ALPHA   .ZIP" "First file" blocks=100 points=5
  extended "Line one" "Line two"
  entry "BETA    .ARC" "Second" blocks=7 offline
  entry "GAMMA   .TXT" "Third" blocks=10000 points=1234
  extended "Only line"
  entry "DELTA   .ZIP" "Fourth" blocks=1 unvalid
base "Games" file="GAMES"
  entry "CHESS   .ZIP" "Chess" blocks=40
  extended "a" "b" "c" "d"
  entry "GO      .ZIP" "Go" blocks=41
  entry "DOOM    .ZIP" "Doom" blocks=900 reslatr
base "\x032Staff" file="STAFF" access="S90"
  entry "SECRET  .ZIP" "Staff only" blocks=3
  extended "hidden"
base "Utils" file="UTILS"
  entry "ZIP     .EXE" "Zipper" blocks=300
  entry "ARC     .EXE" "Arcer" blocks=200
  extended "Compresses" "files"
  entry "LHA     .EXE" "Lha" blocks=100
  entry "PAK     .EXE" "Pak" blocks=10
)";

constexpr std::size_t kHiddenBase = 2;
const std::vector<std::string> kArguments = {"FILES.TXT"};

/// How a run ended: its exit code, its transcript and its list file (none when not created).
struct Outcome {
  int exitCode = -1;
  std::string transcript;
  std::optional<std::string> listFile;
};

/// The list file of a run in folder, if it was created.
std::optional<std::string> listFileIn(const ScratchDirectory& folder) {
  if (!std::filesystem::exists(folder.path("FILES.TXT"))) return std::nullopt;
  return folder.readFile("FILES.TXT");
}

/// Runs veldir in-process on a board in memory, the list file removed first.
Outcome runInProcess(testing::MemoryFileSystem& board) {
  board.remove("FILES.TXT");
  Outcome outcome;
  testing::InProcessRun run;
  outcome.exitCode = run.run(kArguments, board);
  outcome.transcript = run.transcript();
  EXPECT_TRUE(testing::onlyPassedOverLines(outcome.exitCode, run.errors()));
  outcome.listFile = board.readFile("FILES.TXT");
  return outcome;
}

/// Runs the built binary in folder, the list file removed first.
Outcome runBinary(const ScratchDirectory& folder) {
  std::filesystem::remove(folder.path("FILES.TXT"));
  const auto result = testing::runProcess(testing::veldirBinary(), kArguments, folder.path(), 20);
  EXPECT_EQ(result.signal, 0) << "killed: a crash or a hang";
  EXPECT_TRUE(testing::onlyPassedOverLines(result.exitCode, result.errors));
  return {result.exitCode, result.output, listFileIn(folder)};
}

/// The board of kSweepBoard in memory (for runs in-process) and in a scratch folder (for the
/// binary), each of whose files a test may replace for a run; every run is checked to leave
/// every file as the test last wrote it.
class SweptBoard {
 public:
  SweptBoard() : values_(parseBoardDescription(kSweepBoard)) {
    for (BoardFile& file : buildBoardFiles(values_).files)
      files_[file.path] = file.bytes;
    testing::loadBoard(memory_, values_);
    writeBoard(values_, folder_.path());
  }

  const BoardSpec& values() const { return values_; }
  const std::map<std::string, std::string>& cleanFiles() const { return files_; }

  /// Runs veldir (in-process, or the binary) on the board with the given files replaced, then
  /// puts the clean files back. Fails the test when the run changed any file of the board.
  Outcome runWith(const std::map<std::string, std::string>& replaced, bool binary = false) {
    for (const auto& [name, bytes] : replaced)
      write(binary, name, bytes);
    Outcome outcome = binary ? runBinary(folder_) : runInProcess(memory_);
    expectUnchanged(replaced, binary);
    for (const auto& [name, bytes] : replaced)
      write(binary, name, files_.at(name));
    return outcome;
  }

  /// The outcome of a run on another board, built from a changed copy of its values; cached by
  /// key.
  const Outcome& outcomeOf(const std::string& key, const BoardSpec& board) {
    auto found = expected_.find(key);
    if (found != expected_.end()) return found->second;
    testing::MemoryFileSystem other;
    testing::loadBoard(other, board);
    return expected_.emplace(key, runInProcess(other)).first->second;
  }

  /// Fails the test when a file of the board is not as the test last wrote it.
  void expectUnchanged(const std::map<std::string, std::string>& replaced, bool binary) const {
    for (const auto& [name, bytes] : files_) {
      const auto written = replaced.find(name);
      const std::string& expected = written == replaced.end() ? bytes : written->second;
      const std::string now =
          binary ? folder_.readFile(name) : memory_.readFile(name).value_or("<missing>");
      if (now != expected) ADD_FAILURE() << name << " was written";
    }
  }

  /// Fails the test when the folder holds anything but the board's files and the list file.
  void expectNoOtherFile() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      if (entry.is_directory()) continue;
      const std::string name = std::filesystem::relative(entry.path(), folder_.path()).string();
      EXPECT_TRUE(name == "FILES.TXT" || files_.count(name) == 1) << name << " appeared";
    }
    for (const auto& [name, bytes] : memory_.files()) {
      EXPECT_TRUE(name == "FILES.TXT" || files_.count(name) == 1) << name << " appeared";
    }
  }

 private:
  /// Puts bytes in the file of the board the next run reads: on disk or in memory.
  void write(bool binary, const std::string& name, const std::string& bytes) {
    if (binary) {
      folder_.writeFile(name, bytes);
    } else {
      memory_.writeFile(name, bytes);
    }
  }

  testing::MemoryFileSystem memory_;
  ScratchDirectory folder_;
  BoardSpec values_;
  std::map<std::string, std::string> files_;
  std::map<std::string, Outcome> expected_;
};

/// The outcome a board cut at offset in one file must have: that of the board whose file holds
/// the whole records left (a trailing partial record is not one), or the runtime failure
/// report of code 100 when a file that must be read loses its first record.
std::optional<Outcome> expectedCut(SweptBoard& board, const std::string& name, std::size_t offset) {
  BoardSpec values = board.values();
  if (name == "status.dat") return std::nullopt;  // always short: code 100, no list file
  if (name == "data/uploads.dat") {
    const std::size_t bases = offset / BaseSpec::kRecordSize;
    if (bases == 0) return std::nullopt;
    values.bases.resize(bases);
    return board.outcomeOf("uploads " + std::to_string(bases), values);
  }
  if (name == "data/verbose.dat") {
    const std::size_t records = offset / VerboseSpec::kRecordSize;
    values.verbose.resize(records);
    return board.outcomeOf("verbose " + std::to_string(records), values);
  }
  for (std::size_t b = 0; b < values.bases.size(); ++b) {
    if (name != "data/" + values.bases[b].fileName + ".dir") continue;
    if (b == kHiddenBase) return board.outcomeOf("clean", values);
    const std::size_t records = offset / EntrySpec::kRecordSize;
    if (records == 0) return std::nullopt;
    auto& entries = values.bases[b].entries;
    entries.resize(std::min(entries.size(), records - 1));
    return board.outcomeOf(name + " " + std::to_string(records), values);
  }
  ADD_FAILURE() << "no such file " << name;
  return std::nullopt;
}

/// Checks one cut run against what it must give.
void expectCutOutcome(const Outcome& got, const std::optional<Outcome>& expected,
                      const std::string& name, std::size_t offset) {
  SCOPED_TRACE(name + " cut at " + std::to_string(offset));
  if (!expected) {
    EXPECT_EQ(got.exitCode, 100);
    EXPECT_TRUE(endsAsItsCodeSays(got.exitCode, got.transcript, {100}));
    EXPECT_EQ(got.listFile, std::nullopt);  // a run that fails leaves no list where none was
    return;
  }
  EXPECT_EQ(got.exitCode, expected->exitCode);
  EXPECT_EQ(got.transcript, expected->transcript);
  EXPECT_EQ(got.listFile, expected->listFile);
}

TEST(DamageSweep, EveryFileCutAtEveryOffsetInProcess) {
  SweptBoard board;
  ASSERT_EQ(board.outcomeOf("clean", board.values()).exitCode, 0);
  for (const auto& [name, bytes] : board.cleanFiles()) {
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
      const Outcome got = board.runWith({{name, bytes.substr(0, offset)}});
      expectCutOutcome(got, expectedCut(board, name, offset), name, offset);
      if (::testing::Test::HasFailure()) return;  // one damaged board is enough to look at
    }
  }
  board.expectNoOtherFile();
}

/// The board's files with about 1% of each file's bytes (at least one) changed at random.
std::map<std::string, std::string> randomlyDamaged(const std::map<std::string, std::string>& clean,
                                                   std::mt19937& random) {
  std::map<std::string, std::string> damaged = clean;
  for (auto& [name, bytes] : damaged) {
    if (bytes.empty()) continue;
    const std::size_t changes = std::max<std::size_t>(1, bytes.size() / 100);
    std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
    std::uniform_int_distribution<int> flip(1, 255);
    for (std::size_t i = 0; i < changes; ++i) {
      char& byte = bytes[position(random)];
      byte = static_cast<char>(static_cast<unsigned char>(byte) ^ flip(random));
    }
  }
  return damaged;
}

constexpr int kRandomRounds = 100;
constexpr std::uint32_t kSeed = 20240615;

TEST(DamageSweep, RandomDamageInProcess) {
  SweptBoard board;
  std::mt19937 random(kSeed);
  for (int round = 0; round < kRandomRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto damaged = randomlyDamaged(board.cleanFiles(), random);
    const Outcome got = board.runWith(damaged);
    EXPECT_TRUE(endsAsItsCodeSays(got.exitCode, got.transcript, {0, 1, 100}));
  }
  board.expectNoOtherFile();
}

/// Through the binary: the same random rounds, and cuts at a stride compared with the
/// in-process run of the same board (its conditions do not depend on the clock, so the two
/// agree).
TEST(DamageSweep, ThroughTheBinary) {
  SweptBoard board;
  std::mt19937 random(kSeed);
  for (int round = 0; round < kRandomRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Outcome got = board.runWith(randomlyDamaged(board.cleanFiles(), random), true);
    EXPECT_TRUE(endsAsItsCodeSays(got.exitCode, got.transcript, {0, 1, 100}));
  }
  for (const auto& [name, bytes] : board.cleanFiles()) {
    const std::size_t stride = name == "status.dat" ? 1000 : 61;
    for (std::size_t offset = 0; offset < bytes.size(); offset += stride) {
      const std::map<std::string, std::string> cut = {{name, bytes.substr(0, offset)}};
      const Outcome inProcess = board.runWith(cut);
      const Outcome binary = board.runWith(cut, true);
      SCOPED_TRACE(name + " cut at " + std::to_string(offset));
      EXPECT_EQ(binary.exitCode, inProcess.exitCode);
      EXPECT_EQ(binary.transcript, inProcess.transcript);
      EXPECT_EQ(binary.listFile, inProcess.listFile);
    }
  }
  board.expectNoOtherFile();
}

}  // namespace
}  // namespace veldir
