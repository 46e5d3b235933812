// Runs the whole program in-process on a board made of the input (board_input.h: the command
// line, status.dat, uploads.dat, verbose.dat, a prefile and four directory files), put in a file
// system in memory, with a fixed clock and the screen as a transcript in memory. Every run must end
// in a defined way that its transcript agrees with, write nothing to standard error but the lines
// on the command line's slips and the bases it passed over, leave every data file as it was
// written, and write the list file as whole lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_input.h"
#include "base/cp437.h"
#include "board_run.h"
#include "driver/command_line_notes.h"
#include "fuzz_check.h"
#include "listing/records.h"
#include "names/board_names.h"
#include "support/memory_file_system.h"

namespace veldir {
namespace {

using fuzzing::require;

/// The percentage the transcript's progress row shows, or -1 when it shows none.
long percentShown(const std::string& transcript) {
  static const std::string kLabel = "\nPercent done \u2500\u2500> ";
  const std::size_t at = transcript.find(kLabel);
  if (at == std::string::npos) return -1;
  long value = 0;
  std::size_t i = at + kLabel.size();
  if (i >= transcript.size() || transcript[i] < '0' || transcript[i] > '9') return -1;
  for (; i < transcript.size() && transcript[i] >= '0' && transcript[i] <= '9'; ++i) {
    value = value * 10 + (transcript[i] - '0');
    require(value <= 100, "a percentage of at most 100");
  }
  require(i < transcript.size() && transcript[i] == '%', "a percentage ends in %");
  return value;
}

bool hasLineControl(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

/// The bytes of the file a board name resolves to, as the run resolves it; none when that is not
/// a regular file.
std::optional<std::string> readBoardFile(testing::MemoryFileSystem& files,
                                         const std::string& formed) {
  const FixedSteadyClock steadyClock;
  BoardNames names(files, {}, steadyClock);
  const std::optional<std::string> path = names.resolve(formed);
  if (!path) return std::nullopt;
  return files.readFile(*path);
}

/// True when nothing the run may show on the screen holds a carriage return or a line feed:
/// the data path (in a fatal report) and the base names (on the progress row), taken from the
/// files the run reads (uploads.dat may resolve to another file of the board). Those bytes act
/// on the screen as they do for any text, and may then move a report or the progress display
/// over one another.
bool showsOnlyPlainText(testing::MemoryFileSystem& files) {
  const std::optional<std::string> status = readBoardFile(files, "status.dat");
  if (!status || status->empty()) return true;
  const auto length = static_cast<unsigned char>((*status)[0]);
  const std::string dataPath = status->substr(1, length);
  if (hasLineControl(dataPath)) return false;
  if (const auto uploads = readBoardFile(files, dataPath + "uploads.dat")) {
    for (std::size_t at = 0; at + kFileBaseRecordSize <= uploads->size();
         at += kFileBaseRecordSize) {
      const auto* record = reinterpret_cast<const std::uint8_t*>(uploads->data() + at);
      const FileBaseRecord base = decodeFileBaseRecord(FileBaseBytes(record, kFileBaseRecordSize));
      if (hasLineControl(base.name.view())) return false;
    }
  }
  return true;
}

void checkEnding(int exitCode, const std::string& transcript, bool plainText) {
  require(exitCode == 0 || exitCode == 1 || exitCode == 100, "exit code 0, 1 or 100");
  if (!plainText) return;
  const bool fatal = transcript.starts_with("** ") ||
                     transcript.find("\n** ") != std::string::npos ||
                     transcript.find("STATUS.DAT: File not found.\n") != std::string::npos;
  if (exitCode == 0) {
    require(transcript.find("\nPercent done") != std::string::npos, "a normal end shows progress");
    percentShown(transcript);
  } else if (exitCode == 1) {
    require(fatal, "exit code 1 follows a \"** \" report or the status file's message");
  } else {
    require(transcript.find("Runtime error 100 at ") != std::string::npos,
            "exit code 100 follows its runtime failure report");
  }
}

/// Standard error, while the screen works, holds the lines on the command line's slips
/// (commandLineNotes, on every run), then, from a run that made its list, nothing but what it
/// says of the visible bases it passed over: a line for each, then the line that counts them.
void checkErrors(int exitCode, const std::string& errors,
                 const std::vector<std::string>& arguments) {
  std::string notes;  // as standard error shows them: each byte as its glyph
  for (const std::string& note : commandLineNotes(arguments)) {
    appendCp437(notes, note);
    notes += '\n';
  }
  require(errors.starts_with(notes), "standard error begins with the command line's notes");
  const std::string_view rest = std::string_view(errors).substr(notes.size());
  if (rest.empty()) return;
  require(exitCode == 0, "only a run that made its list names bases passed over");
  std::size_t bases = 0;
  std::size_t at = 0;
  std::string last;
  while (at < rest.size()) {
    const std::size_t end = rest.find('\n', at);
    require(end != std::string::npos, "standard error holds whole lines");
    const std::string_view line = rest.substr(at, end - at);
    at = end + 1;
    if (at == rest.size()) {
      last = std::string(line);
      break;
    }
    require(line.starts_with("veldir: base #") && line.find("\" passed over: \"") != line.npos,
            "a line for each base passed over");
    ++bases;
  }
  const std::string count = "veldir: " + std::to_string(bases) + (bases == 1 ? " base" : " bases") +
                            " passed over; veldir-explain with the same arguments tells why";
  require(bases > 0 && last == count, "the last line counts the bases passed over");
}

}  // namespace
}  // namespace veldir

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldir;
  const fuzzing::BoardInput board =
      fuzzing::parseBoardInput(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzzing::BoardRun run;
  fuzzing::runOnBoard(board, board.arguments, run);
  testing::MemoryFileSystem& files = run.files;

  checkEnding(run.exitCode, run.screen, showsOnlyPlainText(files));
  checkErrors(run.exitCode, run.errors, board.arguments);
  for (std::size_t i = 0; i < fuzzing::kBoardFiles.size(); ++i) {
    require(files.readFile(fuzzing::kBoardFiles[i]) == board.files[i], "no data file is written");
  }
  if (const auto list = files.readFile("FILES.TXT"); list && !list->empty()) {
    require(list->ends_with("\r\n"), "the list file holds whole lines");
  }
  return 0;
}
