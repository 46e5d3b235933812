#pragma once

// A run of the whole program in-process on the board of a fuzz input (board_input.h): the board's
// files in a file system in memory under the names the settings give them, the clock and the
// environment the settings give, the rights they take away, a failing disk where they ask for
// one, the screen as a
// transcript in memory. The environment is read as the program's entry reads it.

#include <cstddef>
#include <functional>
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
#include "support/memory_list_file_probe.h"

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
  /// Ctrl-C came once the list was in place, and was held over.
  bool interruptHeldOver = false;
  /// Ctrl-C came before the list was in place, whether or not the run took it.
  bool interruptArrived = false;
  /// A write to standard output failed.
  bool outputFailed = false;
  std::optional<CountedOperation> failed;
  int failureCode = 0;
};

/// Ctrl-C at a chosen point: requested from the nth look at it on, until the run clears it.
/// A Ctrl-C that comes once the new list is in place is held over, as the handler of the
/// interrupt holds it over at the commit point: there is nothing left to interrupt then.
class CountingInterrupt final : public Interrupt {
 public:
  CountingInterrupt(std::optional<std::int64_t> at, std::function<bool()> listInPlace)
      : at_(at), listInPlace_(std::move(listInPlace)) {}
  bool requested() const override {
    if (!at_ || cleared_ || heldOver_) return false;
    if (!arrived_ && ++looks_ >= *at_) {
      arrived_ = true;
      heldOver_ = listInPlace_();
    }
    return arrived_ && !heldOver_;
  }
  void clear() override { cleared_ = true; }
  /// The run took the interrupt (it clears it to write "^C").
  bool cleared() const { return cleared_; }
  /// The interrupt came once the list was in place, and ended nothing.
  bool heldOver() const { return heldOver_; }
  /// The interrupt came before the list was in place (taken or not).
  bool arrived() const { return arrived_ && !heldOver_; }

 private:
  std::optional<std::int64_t> at_;
  std::function<bool()> listInPlace_;
  mutable std::int64_t looks_ = 0;
  mutable bool arrived_ = false;
  mutable bool heldOver_ = false;
  bool cleared_ = false;
};

/// Whether the list file has taken its place: the file system has closed it, and that close
/// was not the failure injected. Looks only at the operations counted since it last looked.
class ListFileCloseWatch {
 public:
  ListFileCloseWatch(const FailingFileSystem& files, std::string listFile,
                     std::optional<InjectedFailure> failure)
      : files_(files), listFile_(std::move(listFile)), failure_(failure) {}
  bool inPlace() {
    const std::vector<CountedOperation>& operations = files_.operations();
    for (; seen_ < operations.size(); ++seen_) {
      const CountedOperation& operation = operations[seen_];
      if (operation.kind != FileOperation::kClose) continue;
      ++closes_;
      if (operation.path != listFile_) continue;
      const bool failed =
          failure_ && ((failure_->kind == FileOperation::kAny &&
                        failure_->nth == static_cast<std::int64_t>(seen_ + 1)) ||
                       (failure_->kind == FileOperation::kClose && failure_->nth == closes_));
      if (!failed) inPlace_ = true;
    }
    return inPlace_;
  }

 private:
  const FailingFileSystem& files_;
  std::string listFile_;
  std::optional<InjectedFailure> failure_;
  std::size_t seen_ = 0;
  std::int64_t closes_ = 0;
  bool inPlace_ = false;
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
  ListFileCloseWatch watch(files, arguments.empty() ? std::string() : arguments[0],
                           withFailure ? settings.failure : std::nullopt);
  CountingInterrupt interrupt(settings.interruptAt, [&watch] { return watch.inPlace(); });
  Console console(transcript, interrupt);
  const SteppingClock clock(settings.clock);
  const FixedSteadyClock steadyClock;
  StringSink errors;
  testing::MemoryListFileProbe probe(files);
  run.exitCode = runProgram(
      arguments, Platform{console, clock, steadyClock, files, probe, driveFoldersOf(settings)},
      errors);
  run.screen = screenBytes.text();
  run.interrupted = interrupt.cleared();
  run.interruptHeldOver = interrupt.heldOver();
  run.interruptArrived = interrupt.arrived();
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
