// Runs the whole program in-process on a board made of the input (board_input.h), once for the
// text list and once for each of --utf8, --html and --json, on the same board in memory with the
// same clock and settings (board_input.h) but a failing disk, which counts writes that differ from
// form to form. Every form's run must end as the text run does (exit code, screen, and standard
// error after the command line's notes, which name the form among the arguments); where the text
// run wrote a list, the form's list must be read by a strict parser of its format (tests/support:
// html_document.h, json_value.h) and show that text list exactly, each board byte as its glyph;
// where it wrote none, neither may the form's run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "board_input.h"
#include "board_run.h"
#include "driver/command_line_notes.h"
#include "driver/history_options.h"
#include "fuzz_check.h"
#include "support/list_form_text.h"

namespace veldir {
namespace {

using fuzzing::require;

bool isFormOption(const std::string& argument) {
  return argument == "--utf8" || argument == "--html" || argument == "--json";
}

/// Standard error without the lines on the command line's slips (each byte as its glyph, as
/// standard error shows them), which tell the arguments, the form among them. They come first,
/// but for a run whose standard output failed: the report of that failure goes to standard error
/// as it happens, and may come before them.
std::string withoutNotes(const std::string& errors, const std::vector<std::string>& arguments,
                         bool outputFailed) {
  std::string notes;
  for (const std::string& note : commandLineNotes(arguments)) {
    appendCp437(notes, note);
    notes += '\n';
  }
  if (outputFailed && !errors.starts_with(notes)) {
    const std::size_t at = errors.find(notes);
    require(at != std::string::npos, "standard error holds the command line's notes");
    return errors.substr(0, at) + errors.substr(at + notes.size());
  }
  require(errors.starts_with(notes), "standard error begins with the command line's notes");
  return errors.substr(notes.size());
}

}  // namespace
}  // namespace veldir

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veldir;
  const fuzzing::BoardInput board =
      fuzzing::parseBoardInput(std::string_view(reinterpret_cast<const char*>(data), size));
  // The input's own options, but a form: each run adds its own.
  std::vector<std::string> arguments;
  // The usage screen, and the answers to a lone argument, come without a list in any form.
  if (board.arguments.empty() || fuzzing::answeredAlone(board.arguments)) return 0;
  // A history option refused ends every form's run alike before anything is read, its line
  // before the notes: the whole-run target checks those refusals.
  if (!chooseHistory(board.arguments).refusal.empty()) return 0;
  for (const std::string& argument : board.arguments) {
    if (!isFormOption(argument)) arguments.push_back(argument);
  }
  fuzzing::BoardRun text;
  fuzzing::runOnBoard(board, arguments, text, false);
  const std::optional<std::string> textList = text.files.readFile(arguments[0]);
  for (const std::string form : {"--utf8", "--html", "--json"}) {
    std::vector<std::string> formArguments = arguments;
    formArguments.push_back(form);
    fuzzing::BoardRun formed;
    fuzzing::runOnBoard(board, formArguments, formed, false);
    const std::optional<std::string> formList = formed.files.readFile(arguments[0]);
    require(formed.exitCode == text.exitCode, "every form ends with the text list's exit code");
    require(formed.screen == text.screen, "every form shows the text list's screen");
    require(withoutNotes(formed.errors, formArguments, formed.outputFailed) ==
                withoutNotes(text.errors, arguments, text.outputFailed),
            "every form says on standard error what the text does");
    require(formList.has_value() == textList.has_value(),
            "a form writes a list where the text run does, and only there");
    if (text.exitCode == 0 && textList && formList) {
      const std::string mismatch = testing::listFormMismatch(form, *formList, *textList);
      if (!mismatch.empty()) std::fprintf(stderr, "%s\n", mismatch.c_str());
      require(mismatch.empty(), "a form's list shows the text list exactly");
    }
  }
  return 0;
}
