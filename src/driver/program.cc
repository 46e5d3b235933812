#include "driver/program.h"

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "driver/banner.h"
#include "driver/call_sites.h"
#include "driver/command_line.h"
#include "driver/command_line_notes.h"
#include "driver/commit_report.h"
#include "driver/end_report.h"
#include "driver/history_options.h"
#include "driver/list_form_option.h"
#include "driver/passed_over_report.h"
#include "driver/run_history.h"
#include "driver/status_file.h"
#include "listing/scan.h"

namespace veldir {

namespace {

/// How a run ended, and what is left to say about it.
struct Ending {
  int exitCode = 0;
  std::optional<std::string> screenLine;  // a report line for the screen
  bool interrupted = false;
  std::optional<std::string>
      errorsLine;  // a line for standard error alone (a refused command line)
  /// The scan went through: the list file is complete, and the bases passed over are not in it.
  bool listed = false;
  /// For a run given --new that made its list: the lines on the new files, after the screen.
  std::vector<std::string> newFiles = {};
};

/// Puts the cursor at column 1, row 22, below the progress display.
void placeFinalCursor(Console& console) {
  console.moveCursor(1, 22);
}

/// Runs the stages in order (help or version, the command line's slips, the list form, the
/// history options, status.dat, start-up, the banner, the scan, the final cursor) and turns the
/// way they ended, the early ends included, into an Ending. notes receives the lines for standard
/// error on the sysop's slips (the command line's, status.dat's), for the end of the run.
Ending runStages(Run& run, std::unique_ptr<ListWriter>& listFile, HistoryStart& history,
                 const std::vector<std::string>& arguments, PassedOverBases& passedOver,
                 std::vector<std::string>& notes) {
  try {
    answerHelpOrVersion(run.platform.console, arguments);
    notes = commandLineNotes(arguments);
    // A command line that asks for two forms is refused before the board is looked at.
    const ListFormChoice form = chooseListForm(arguments);
    if (!form.refusal.empty()) return {kTwoFormsExitCode, std::nullopt, false, form.refusal};
    const HistoryChoice historyChoice = chooseHistory(arguments);
    if (!historyChoice.refusal.empty()) {
      return {kHistoryRefusedExitCode, std::nullopt, false, historyChoice.refusal};
    }
    readStatusRecord(run, notes);
    listFile = parseCommandLine(run, arguments, form.form, form.title,
                                historyChoice.historyFile ? ListDates::kGiven : ListDates::kNone);
    history = startHistory(run, historyChoice, arguments);
    // Start-up is over: what it settled is only read from here on.
    const Run& settled = run;
    showBanner(settled.platform.console, settled.listFileName);
    scanFileBases(settled, *listFile, passedOver, history.history.get());
    Ending listed;
    listed.listed = true;
    if (history.history) listed.newFiles = newFilesLines(historyChoice, *history.history);
    placeFinalCursor(settled.platform.console);
    return listed;
  } catch (const RunEnd& end) {
    return {exitCodeOf(end), reportLineOf(end), end.kind() == RunEnd::Kind::kInterrupted,
            std::nullopt};
  } catch (const std::bad_alloc&) {
    // Out of memory, wherever it happened: a failed operation like any other, with the system's
    // code for it. The run context is gone by the time the report is written, so the memory
    // it held is free again and nothing half-written is left (the list file is discarded).
    return {ENOMEM, runtimeFailureText(ENOMEM, driver_sites::kOutOfMemory), false, std::nullopt};
  }
}

/// A report line for standard error: every byte as the glyph the screen would draw for it, so
/// that a name from the board's data cannot drive the terminal behind it.
std::string errorLine(const std::string& line) {
  std::string text;
  appendCp437(text, line);
  text += '\n';
  return text;
}

/// Writes the report of an early end to the screen, or to errors once standard output has
/// failed. Returns the failure met on the way, if the screen's output failed while reporting.
std::optional<RuntimeFailure> report(Console& console, ByteSink& errors, const Ending& ending) {
  std::optional<RuntimeFailure> failed;
  try {
    if (ending.interrupted && !console.outputFailed()) {
      console.interrupt().clear();
      console.write("^C");
      console.lineEnd();
    }
    if (ending.screenLine && !console.outputFailed()) console.writeLine(*ending.screenLine);
  } catch (const RuntimeFailure& failure) {
    failed = failure;
  } catch (const RunEnd&) {
    // A second Ctrl-C while the report is written: the run is ending anyway.
  } catch (const std::bad_alloc&) {
    failed = RuntimeFailure{ENOMEM, driver_sites::kOutOfMemory};
  }
  if (console.outputFailed() && ending.screenLine) {
    errors.write(errorLine(*ending.screenLine));  // nowhere left to report a failure of this one
  }
  return failed;
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments, Platform platform, ByteSink& errors) {
  try {
    Ending ending;
    PassedOverBases passedOver;
    std::vector<std::string> notes;
    std::string listFileName;
    {
      Run run(platform);
      // The history's turn ends last, once the list and the history are in place or given up.
      HistoryStart history;
      std::unique_ptr<ListWriter> listFile;
      ending = runStages(run, listFile, history, arguments, passedOver, notes);
      listFileName = run.listFileName;
      // The list file, the new history and the run context end here: on an early end the list
      // file being replaced is removed and the previous one stays (one written in place keeps
      // what was written so far), and so does the history.
    }
    Console& console = platform.console;
    int exitCode = ending.exitCode;
    if (ending.errorsLine) errors.write(errorLine(*ending.errorsLine));
    if (auto failure = report(console, errors, ending)) {
      errors.write(runtimeFailureText(failure->code(), failure->site()) + "\n");
    }
    // The transcript goes out at the end: a standard output that fails only then has not shown
    // the report either, so it goes to errors ahead of the failure that hid it.
    const bool reportOnErrors = console.outputFailed();
    const int finished = console.finish();
    // An output that failed before has been reported once; its failing again here says nothing new.
    if (finished != 0 && !reportOnErrors) {
      if (ending.screenLine) errors.write(errorLine(*ending.screenLine));
      errors.write(runtimeFailureText(finished, kScreenWriteSite) + "\n");
      if (exitCode == 0) exitCode = finished;
    }
    // The slips, once the screen is done with, as what follows.
    for (const std::string& line : notes)
      errors.write(errorLine(line));
    // Last of all, so that nothing is drawn over them and they follow the transcript where both
    // streams go to one place: with --new, how many new files the list holds; the bases left out
    // of a list that is complete, and why. A run that ended early made no list, and says why it
    // ended instead.
    if (ending.listed) {
      for (const std::string& line : ending.newFiles)
        errors.write(errorLine(line));
      for (const std::string& line : passedOverLines(passedOver))
        errors.write(errorLine(line));
    }
    // Once the new list is in place a signal ends nothing, and a failure after that says so.
    for (const std::string& line :
         commitLines(platform.files.listFileCommit(), exitCode, listFileName)) {
      errors.write(errorLine(line));
    }
    return exitCode;
  } catch (const std::bad_alloc&) {
    // Out of memory outside the stages (the report, the final frame): the runtime failure
    // report goes to standard error alone, as drawing it would need memory again.
    errors.write(runtimeFailureText(ENOMEM, driver_sites::kOutOfMemory) + "\n");
    return ENOMEM;
  }
}

}  // namespace veldir
