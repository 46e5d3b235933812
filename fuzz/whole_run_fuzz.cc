// Runs the whole program in-process on a board made of the input (board_input.h: the command
// line, status.dat, uploads.dat, verbose.dat, a prefile, four directory files and the settings of
// the run: clock, environment, the files' names on disk and their rights, the list file's name,
// a list from before, a failing disk, repeated records), put in a file system in memory, the
// screen as a transcript in memory. Every run must end in a defined way that its transcript
// agrees with (a command line that asks for two forms with 2 before anything is opened; --help
// and --version with 0, nothing opened), write nothing to standard error but whole lines of its
// own (the command line's notes first), leave every file as it was but the list file and the
// history (--history=), never make either of a file the run reads, keep the previous list and
// history on every early end, write a history that reads whole, and write the list whole in its
// form: the text forms as CR LF lines, the web page and the JSON document as their
// strict readers (tests/support) read them.
//
// The settings may also bring Ctrl-C at any look at the interrupt (the run then ends 255 with
// "^C" and the previous list; once the new list is in place the Ctrl-C is held over, as the
// interrupt's handler holds it over at the commit point, and the run ends as it would have), and
// a standard output that fails at any write (never an end 0).
// What no input reaches here: links, FIFOs and devices, a folder that may not be entered, the
// live terminal, a board that changes while the run reads it, and the list file's commit point
// on a real disk (the memory file system replaces it at the close).

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "board_input.h"
#include "board_run.h"
#include "driver/command_line.h"
#include "driver/command_line_notes.h"
#include "driver/history_options.h"
#include "driver/list_form_option.h"
#include "fuzz_check.h"
#include "history/history_index.h"
#include "listing/directory_file.h"
#include "listing/records.h"
#include "names/board_names.h"
#include "support/html_document.h"
#include "support/json_value.h"
#include "support/memory_file.h"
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

/// The board as the run found it, and the names the run forms from its data, resolved as the
/// run resolves them.
class BoardBefore {
 public:
  explicit BoardBefore(const fuzzing::BoardInput& board)
      : names_(files_, fuzzing::driveFoldersOf(board.settings), steadyClock_) {
    fuzzing::writeBoard(board, files_);
    const std::optional<std::string> status = read("status.dat");
    if (!status) return;
    if (status->size() >= kStatusRecordSize) {
      const StatusRecord record = decodeStatusRecord(
          StatusBytes(reinterpret_cast<const std::uint8_t*>(status->data()), kStatusRecordSize));
      dataPath_ = record.dataPath.str();
    }
    const auto length = static_cast<unsigned char>(status->empty() ? 0 : (*status)[0]);
    shownDataPath_ = status->substr(status->empty() ? 0 : 1, length);
    uploads_ = read(dataPath_ + "uploads.dat");
  }

  /// The bytes of the file a board name resolves to; none when that is not a regular file.
  std::optional<std::string> read(const std::string& formed) {
    const std::optional<std::string> path = names_.resolve(formed);
    if (!path) return std::nullopt;
    return files_.readFile(*path);
  }

  /// The key of the file a board name resolves to, if it is one. How the name resolved, told
  /// component by component (for veldir-explain), must lead to the same name.
  std::optional<std::string> keyOfBoardName(const std::string& formed) {
    const std::optional<std::string> path = names_.resolve(formed);
    const std::optional<NameResolution> explained = names_.explain(formed);
    require(explained.has_value() == path.has_value() && (!path || explained->path == *path),
            "a name explained resolves as the run resolves it");
    if (!path || !files_.readFile(*path)) return std::nullopt;
    return fuzzing::memoryKeyOf(*path);
  }

  /// The bases of uploads.dat, decoded.
  std::vector<FileBaseRecord> bases() const {
    std::vector<FileBaseRecord> found;
    if (!uploads_) return found;
    for (std::size_t at = 0; at + kFileBaseRecordSize <= uploads_->size();
         at += kFileBaseRecordSize) {
      const auto* record = reinterpret_cast<const std::uint8_t*>(uploads_->data() + at);
      found.push_back(decodeFileBaseRecord(FileBaseBytes(record, kFileBaseRecordSize)));
    }
    return found;
  }

  /// True when nothing the run may show on the screen holds a carriage return or a line feed:
  /// the data path (in a fatal report) and the base names (on the progress row). Those bytes act
  /// on the screen as they do for any text, and may then move a report or the progress display
  /// over one another.
  bool showsOnlyPlainText() const {
    if (hasLineControl(shownDataPath_)) return false;
    for (const FileBaseRecord& base : bases()) {
      if (hasLineControl(base.name.view())) return false;
    }
    return true;
  }

  /// The keys of the files the list file may never be made of: the board's files the run reads
  /// or names (with the directory files uploads.dat names, where knowing them is asked), and
  /// the prefiles on the command line.
  std::set<std::string> filesTheListMayNotBe(const std::vector<std::string>& arguments,
                                             bool withDirectoryFiles) {
    std::set<std::string> keys;
    const auto add = [&](const std::optional<std::string>& key) {
      if (key) keys.insert(*key);
    };
    add(keyOfBoardName("status.dat"));
    for (const char* name : {"uploads.dat", "verbose.dat", "user.lst"}) {
      add(keyOfBoardName(dataPath_ + name));
    }
    if (withDirectoryFiles) {
      for (const FileBaseRecord& base : bases()) {
        add(keyOfBoardName(directoryFileName(dataPath_, base)));
      }
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      if (!isOption(arguments[i]) && files_.readFile(arguments[i]))
        add(fuzzing::memoryKeyOf(arguments[i]));
    }
    return keys;
  }

 private:
  testing::MemoryFileSystem files_;
  const FixedSteadyClock steadyClock_;
  BoardNames names_;
  std::string dataPath_;
  std::string shownDataPath_;
  std::optional<std::string> uploads_;
};

/// The code as the runtime failure report writes it: three digits.
std::string threeDigits(int code) {
  std::string digits = std::to_string(code % 1000);
  return std::string(3 - digits.size(), '0') + digits;
}

/// The exit code is one the run may end with, and the transcript agrees with it.
void checkEnding(const fuzzing::BoardRun& run, const std::vector<std::string>& arguments,
                 bool plainText) {
  const int exitCode = run.exitCode;
  require(exitCode == 0 || exitCode == 1 || exitCode == 100 ||
              (run.failed && exitCode == run.failureCode) || (run.interrupted && exitCode == 255) ||
              (run.outputFailed && exitCode == EPIPE),
          "exit code 0, 1, 100, the code of the failure injected, 255 after Ctrl-C");
  if (run.outputFailed) {
    // The screen is cut short; the report went to standard error.
    require(exitCode != 0, "a run whose screen writes failed never ends 0");
    require(run.errors.find("Runtime error ") != std::string::npos,
            "a run whose screen failed reports on standard error");
    return;
  }
  if (run.interruptArrived && !run.interrupted && exitCode != 0) {
    // Ctrl-C while the report of an early end is written ends the report there: the run was
    // ending anyway, with the code it had.
    return;
  }
  if (exitCode == 255) {
    // "^C" stands where the cursor was: on the progress row it may overwrite a base's name.
    require(run.screen.find("^C") != std::string::npos, "Ctrl-C ends with \"^C\"");
    return;
  }
  if (!plainText) return;
  const std::string& transcript = run.screen;
  const bool fatal = transcript.starts_with("** ") ||
                     transcript.find("\n** ") != std::string::npos ||
                     transcript.find("STATUS.DAT: File not found.\n") != std::string::npos;
  const bool failureReport = transcript.find("Runtime error ") != std::string::npos;
  if (exitCode == 0) {
    require(!fatal && !failureReport, "a normal end shows no report");
    require(transcript.find("\nPercent done") != std::string::npos, "a normal end shows progress");
    percentShown(transcript);
  } else if (exitCode == 1) {
    const bool usage = arguments.empty() && transcript.find("Parameters:") != std::string::npos;
    require(fatal || usage,
            "exit code 1 follows a \"** \" report, the status file's message or the usage");
  } else {
    // The report stands where the cursor was, and may wrap at the screen's edge, where the
    // transcript drops a blank that ends a row: compared without line ends and blanks.
    const auto packed = [](std::string text) {
      std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
      return text;
    };
    require(packed(transcript).find(packed("Runtime error " + threeDigits(exitCode) + " at ")) !=
                std::string::npos,
            "a runtime failure's exit code follows its report");
  }
}

/// The lines on the command line's slips as standard error shows them: each byte as its glyph.
/// A line as standard error shows it: each byte as its glyph.
std::string shownLine(std::string_view line) {
  std::string shown;
  appendCp437(shown, line);
  return shown + '\n';
}

std::string notesText(const std::vector<std::string>& arguments) {
  std::string notes;
  for (const std::string& note : commandLineNotes(arguments)) {
    appendCp437(notes, note);
    notes += '\n';
  }
  return notes;
}

/// Standard error holds the lines on the command line's slips (commandLineNotes, on every run),
/// then whole lines of veldir's own; what a run that made its list says of the visible bases it
/// passed over (a line for each, then the line that counts them) comes last, and only from a run
/// that made its list.
void checkErrors(int exitCode, const std::string& errors,
                 const std::vector<std::string>& arguments) {
  const std::string notes = notesText(arguments);
  require(errors.starts_with(notes), "standard error begins with the command line's notes");
  const std::string_view rest = std::string_view(errors).substr(notes.size());
  std::size_t bases = 0;
  std::size_t at = 0;
  bool counted = false;
  while (at < rest.size()) {
    const std::size_t end = rest.find('\n', at);
    require(end != std::string::npos, "standard error holds whole lines");
    const std::string_view line = rest.substr(at, end - at);
    at = end + 1;
    require(line.starts_with("veldir: "), "every line on standard error is veldir's");
    require(!counted, "the count of the bases passed over comes last");
    if (line.starts_with("veldir: base #")) {
      require(line.find("\" passed over: \"") != line.npos, "a line for each base passed over");
      ++bases;
    } else if (line.find(" passed over; veldir-explain") != line.npos) {
      const std::string count = "veldir: " + std::to_string(bases) +
                                (bases == 1 ? " base" : " bases") +
                                " passed over; veldir-explain with the same arguments tells why";
      require(bases > 0 && line == count, "the last line counts the bases passed over");
      counted = true;
    }
  }
  require(bases == 0 || counted, "the bases passed over are counted");
  require(bases == 0 || exitCode == 0, "only a run that made its list names bases passed over");
}

/// The list in the run's form is whole: CR LF lines for the text forms, a page or a document
/// that the strict readers read.
void checkListForm(ListForm form, const std::string& list) {
  if (form == ListForm::kHtml) {
    const testing::ParsedPage page = testing::parsePage(list);
    if (!page.error.empty()) std::fprintf(stderr, "%s\n", page.error.c_str());
    require(page.error.empty() && list.ends_with("</html>\n"), "the web page reads as one");
  } else if (form == ListForm::kJson) {
    const testing::ParsedJson document = testing::parseJson(list);
    if (!document.error.empty()) std::fprintf(stderr, "%s\n", document.error.c_str());
    require(document.error.empty() && document.value->kind == testing::JsonValue::Kind::kObject &&
                list.ends_with("}\n"),
            "the JSON document reads as one object");
  } else if (!list.empty()) {
    require(list.ends_with("\r\n"), "the list file holds whole lines");
  }
}

/// The history a run wrote reads whole: its first line, every entry line, its end line.
void checkHistory(const std::string& bytes) {
  auto state = std::make_shared<MemoryFileState>();
  state->bytes = bytes;
  MemoryFile file(state);
  HistoryIndex index;
  HistoryDamage damage;
  int failure = 0;
  require(index.build(file, damage, failure) == HistoryReader::Step::kEnd,
          "the history written reads whole");
}

/// Every file is as it was but the list file and the history, which only a run that made them
/// changes; none is left behind; neither is a file the run reads.
void checkFiles(const fuzzing::BoardRun& run, const std::vector<std::string>& arguments,
                const std::set<std::string>& mayNotBe, ListForm form) {
  const std::map<std::string, std::string> after = run.files.files();
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : after) {
    const auto was = run.before.find(path);
    if (was == run.before.end() || was->second != bytes) changed.push_back(path);
  }
  for (const auto& [path, bytes] : run.before) {
    require(after.count(path) == 1, "no file is removed");
  }
  // The history kept with --history is the one other file a run may write.
  const HistoryChoice history = chooseHistory(arguments);
  const std::optional<std::string> historyKey =
      history.historyFile ? fuzzing::memoryKeyOf(*history.historyFile) : std::nullopt;
  std::vector<std::string> others;
  bool historyChanged = false;
  for (const std::string& path : changed) {
    if (historyKey && path == *historyKey) {
      historyChanged = true;
    } else {
      others.push_back(path);
    }
  }
  require(others.size() <= 1, "no file is written but the list file and the history");
  const std::optional<std::string> list =
      arguments.empty() ? std::nullopt : run.files.readFile(arguments[0]);
  if (run.exitCode == 0 && !fuzzing::answeredAlone(arguments)) {
    require(list.has_value(), "a run that ends 0 has made its list");
    checkListForm(form, *list);
    if (historyKey) {
      require(after.count(*historyKey) == 1, "a run that ends 0 has written its history");
      checkHistory(after.at(*historyKey));
    }
  }
  if (historyChanged) {
    require(run.exitCode == 0 || run.outputFailed,
            "a run that ends early keeps the previous history");
    require(mayNotBe.count(*historyKey) == 0, "the history is never a file the run reads");
    checkHistory(after.at(*historyKey));
  }
  if (others.empty()) return;
  // Standard output's last write comes after the list is in place, and so does the history's
  // replacement (the old one's close, the new one's rename): their failures keep their codes.
  const bool historyFailedLate = historyKey && run.failed &&
                                 run.failed->kind == FileOperation::kClose &&
                                 fuzzing::memoryKeyOf(run.failed->path) == historyKey;
  require(run.exitCode == 0 || run.outputFailed || historyFailedLate,
          "a run that ends early keeps the previous list");
  require(list && *list == after.at(others[0]), "the file written is the list file");
  require(mayNotBe.count(others[0]) == 0, "the list file is never a file the run reads");
}

}  // namespace
}  // namespace veldir

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldir;
  const fuzzing::BoardInput board =
      fuzzing::parseBoardInput(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string>& arguments = board.arguments;
  fuzzing::BoardRun run;
  fuzzing::runOnBoard(board, arguments, run);
  BoardBefore before(board);
  const ListFormChoice form = chooseListForm(arguments);

  if (!form.refusal.empty()) {
    // Two forms: refused before status.dat is read.
    require(run.exitCode == kTwoFormsExitCode, "two forms end with exit code 2");
    require(run.opens == 0 && run.screen.empty(), "two forms are refused before anything is read");
    require(run.errors == shownLine(form.refusal) + notesText(arguments),
            "two forms are refused on standard error, the slips after");
    require(run.files.files() == run.before, "two forms change no file");
    return 0;
  }
  const HistoryChoice history = chooseHistory(arguments);
  if (!history.refusal.empty()) {
    // --new= without --history=, a bad number of days, two values: before status.dat is read.
    require(run.exitCode == kHistoryRefusedExitCode, "a refused history ends with exit code 2");
    require(run.opens == 0 && run.screen.empty(),
            "a refused history is refused before anything is read");
    require(run.errors == shownLine(history.refusal) + notesText(arguments),
            "a refused history is named on standard error, the slips after");
    require(run.files.files() == run.before, "a refused history changes no file");
    return 0;
  }
  if (fuzzing::answeredAlone(arguments)) {
    require(run.exitCode == 0 && run.opens == 0, "--help and --version read nothing and end 0");
    require(!run.screen.empty() && run.errors.empty(), "--help and --version answer on the screen");
    require(run.files.files() == run.before, "--help and --version change no file");
    return 0;
  }
  checkEnding(run, arguments, before.showsOnlyPlainText());
  if (!run.outputFailed) checkErrors(run.exitCode, run.errors, arguments);
  if (history.newDays && run.exitCode == 0) {
    std::size_t counts = 0;
    for (std::size_t at = run.errors.find("veldir: the list holds "); at != std::string::npos;
         at = run.errors.find("veldir: the list holds ", at + 1)) {
      ++counts;
    }
    require(counts == 1, "a --new run that made its list says once how many new files it holds");
  }
  // A failure injected while start-up reads uploads.dat quietly ends that search: the directory
  // files it would have named are then not known to the guard.
  checkFiles(run, arguments, before.filesTheListMayNotBe(arguments, !run.failed), form.form);
  return 0;
}
