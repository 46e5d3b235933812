#pragma once

// A run of the whole program in-process on the board of a fuzz input (board_input.h): the board's
// files in a file system in memory under the names the settings give them, the clock and the
// environment the settings give, the rights they take away, a failing disk where they ask for
// one, the screen as a
// transcript in memory. The environment is read as the program's entry reads it.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board_input.h"
#include "driver/program.h"
#include "names/drive_folders.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/steady_clock.h"
#include "rights_file_system.h"
#include "run_settings.h"
#include "screen/console.h"
#include "screen/transcript_output.h"
#include "support/failing_file_system.h"
#include "support/memory_file_system.h"

namespace veldir::fuzzing {

/// What a run left: the files (the board's and what the run wrote), every file before the run,
/// the exit code, what a pipe on standard output and standard error received, and the failure
/// injected, if it came.
struct BoardRun {
  testing::MemoryFileSystem files;
  std::map<std::string, std::string> before;
  int exitCode = 0;
  std::string screen;
  std::string errors;
  std::int64_t opens = 0;
  /// Ctrl-C came, and the run took it (cleared it to write "^C").
  bool interrupted = false;
  /// A write to standard output failed.
  bool outputFailed = false;
  std::optional<CountedOperation> failed;
  int failureCode = 0;
};

/// Ctrl-C at a chosen point: requested from the nth look at it on, until the run clears it.
class CountingInterrupt final : public Interrupt {
 public:
  explicit CountingInterrupt(std::optional<std::int64_t> at) : at_(at) {}
  bool requested() const override {
    if (!at_ || cleared_) return false;
    return ++looks_ >= *at_;
  }
  void clear() override { cleared_ = true; }
  bool cleared() const { return cleared_; }

 private:
  std::optional<std::int64_t> at_;
  mutable std::int64_t looks_ = 0;
  bool cleared_ = false;
};

/// Standard output into a string, failing with EPIPE from its nth write on, where one is given.
class ScreenSink final : public ByteSink {
 public:
  explicit ScreenSink(std::optional<std::int64_t> failAt) : failAt_(failAt) {}
  int write(std::string_view bytes) override {
    if (failAt_ && ++writes_ >= *failAt_) {
      failed_ = true;
      return EPIPE;
    }
    text_.append(bytes);
    return 0;
  }
  const std::string& text() const { return text_; }
  bool failed() const { return failed_; }

 private:
  std::optional<std::int64_t> failAt_;
  std::int64_t writes_ = 0;
  bool failed_ = false;
  std::string text_;
};

/// The name board file i is written under.
inline std::string boardFileName(const BoardInput& board, std::size_t i) {
  const auto renamed = board.settings.names.find(i);
  return renamed != board.settings.names.end() ? renamed->second : std::string(kBoardFiles[i]);
}

/// A lookup of the settings' environment, as getenv looks one up.
inline auto environmentLookup(const RunSettings& settings) {
  return [&settings](const char* name) -> const char* {
    const auto found = settings.environment.find(name);
    return found == settings.environment.end() ? nullptr : found->second.c_str();
  };
}

/// The drive folders the settings' environment names.
inline DriveFolders driveFoldersOf(const RunSettings& settings) {
  return DriveFolders::fromEnvironment(environmentLookup(settings));
}

/// Writes the board's files into files, under their names, then the twins and the list from
/// before.
inline void writeBoard(const BoardInput& board, testing::MemoryFileSystem& files) {
  files.makeFolder("data");
  for (std::size_t i = 0; i < kBoardFiles.size(); ++i) {
    if (board.files[i]) files.writeFile(boardFileName(board, i), *board.files[i]);
  }
  for (const auto& [file, name] : board.settings.twins) {
    if (board.files[file]) files.writeFile(name, *board.files[file]);
  }
  if (board.settings.oldList && !board.arguments.empty()) {
    files.writeFile(board.arguments[0], *board.settings.oldList);
  }
}

/// Writes the board and runs veldir on it with the arguments; withFailure false leaves the
/// settings' failing disk out.
inline void runOnBoard(const BoardInput& board, const std::vector<std::string>& arguments,
                       BoardRun& run, bool withFailure = true) {
  writeBoard(board, run.files);
  run.before = run.files.files();
  const RunSettings& settings = board.settings;
  std::map<std::string, DeniedRights> denied;
  for (const Denial& denial : settings.denials) {
    if (const std::optional<std::string> key = memoryKeyOf(boardFileName(board, denial.file))) {
      DeniedRights& rights = denied[*key];
      rights.read = rights.read || (denial.rights & 1) != 0;
      rights.write = rights.write || (denial.rights & 2) != 0;
    }
  }
  RightsFileSystem rights(run.files, std::move(denied));
  FailingFileSystem files(rights);
  if (withFailure && settings.failure) {
    files.failAt(settings.failure->kind, settings.failure->nth, settings.failure->code);
  }
  const EnvironmentSettings environment =
      EnvironmentSettings::fromEnvironment(environmentLookup(settings), true);
  if (environment.readOnlyBoard) {
    files.setRecordFileRights(RecordFileRights::kRead);
    rights.setRecordFileRights(RecordFileRights::kRead);
  }
  ScreenSink screenBytes(settings.outputFailsAt);
  TranscriptOutput transcript(screenBytes);
  CountingInterrupt interrupt(settings.interruptAt);
  Console console(transcript, interrupt);
  const SteppingClock clock(settings.clock);
  const FixedSteadyClock steadyClock;
  StringSink errors;
  run.exitCode = runProgram(
      arguments, Platform{console, clock, steadyClock, files, driveFoldersOf(settings)}, errors);
  run.screen = screenBytes.text();
  run.interrupted = interrupt.cleared();
  run.outputFailed = screenBytes.failed();
  run.errors = errors.text();
  run.opens = files.count(FileOperation::kOpen);
  if (files.failed()) {
    std::int64_t seen = 0;
    for (const CountedOperation& operation : files.operations()) {
      if (settings.failure->kind != FileOperation::kAny &&
          operation.kind != settings.failure->kind) {
        continue;
      }
      if (++seen == settings.failure->nth) run.failed = operation;
    }
    run.failureCode = settings.failure->code;
  }
}

}  // namespace veldir::fuzzing
