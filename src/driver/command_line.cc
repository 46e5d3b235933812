#include "driver/command_line.h"

#include <memory>

#include "base/short_string.h"
#include "common/held_argument.h"
#include "driver/call_sites.h"
#include "driver/help_notes.h"
#include "driver/list_file_guard.h"
#include "driver/reference_user.h"
#include "driver/usage.h"
#include "files/text_reader.h"
#include "listing/run_observer.h"

namespace veldir {

namespace {

[[noreturn]] void cannotCreateListFile(const Run& run) {
  fatalError(listFileFailureMessage(run.listFileName));
}

std::unique_ptr<ListWriter> createListFile(const Run& run,
                                           const std::vector<std::string>& arguments, ListForm form,
                                           const std::optional<std::string>& title,
                                           ListDates dates) {
  if (run.observer) {
    // Watched: the guard's verdicts are told, and the creation judged by the observer, not done.
    const bool replacesInput = listFileWouldReplaceInput(run, prefileNames(arguments));
    const bool neverPutInPlace = listFileNeverPutInPlace(run);
    const bool wouldOpen = run.observer->listFileJudged(replacesInput, neverPutInPlace);
    if (replacesInput || neverPutInPlace || !wouldOpen) cannotCreateListFile(run);
    return nullptr;
  }
  if (listFileWouldReplaceInput(run, prefileNames(arguments)) || listFileNeverPutInPlace(run)) {
    cannotCreateListFile(run);
  }
  int error = 0;
  std::unique_ptr<File> file = run.platform.files.createTextFile(run.listFileName, error);
  if (!file) cannotCreateListFile(run);
  auto list = makeListWriter(form, std::move(file), run.listFileName, title, dates);
  checkFileOperation(list->begin(), driver_sites::kListFileBegin);
  return list;
}

/// Appends the lines of a text file to the list file; a file that cannot be opened is passed
/// over without a word.
void copyPrefile(const Run& run, ListWriter& listFile, const std::string& name) {
  int error = 0;
  std::unique_ptr<File> file = run.platform.files.openTextFile(name, error);
  if (!file) return;
  TextReader prefile(std::move(file), &run.platform.interrupt());
  LineText line;
  bool atEnd = false;
  do {
    run.platform.interrupt().check();
    checkFileOperation(prefile.readLine(line), driver_sites::kPrefileRead);
    checkFileOperation(listFile.prefileLine(line.view()), driver_sites::kPrefileWrite);
    checkFileOperation(prefile.endOfFile(atEnd), driver_sites::kPrefileEnd);
  } while (!atEnd);
  checkFileOperation(prefile.close(), driver_sites::kPrefileClose);
}

}  // namespace

std::vector<std::string> prefileNames(const std::vector<std::string>& arguments) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (!isOption(arguments[i])) names.push_back(arguments[i]);
  }
  return names;
}

void answerHelpOrVersion(Console& console, const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return;
  if (arguments[0] == "--help" || arguments[0] == "/?") showHelp(console);
  if (arguments[0] == "--version") showVersion(console);
}

std::string listFileFailureMessage(const std::string& listFileName) {
  return std::string("Unable to open output file \"")
      .append(heldArgument(listFileName).view())
      .append("\"");
}

bool isOption(const std::string& argument) {
  if (argument.size() < 2) return false;
  if (argument[0] == '-') return true;
  // "/" leads options on the board's platform, but every full path on this one: a "/" after the
  // first makes the argument a file name, so /srv/bbs/header.txt is a prefile and not the
  // option "s" with the value "rv/bbs/header.txt".
  return argument[0] == '/' && argument.find('/', 1) == std::string::npos;
}

void applyOptionArgument(Run& run, const std::string& argument) {
  const LineText held = heldArgument(argument);
  applyOption(run, held.view()[1], held.view().substr(2));
}

void formDataFileNames(Run& run) {
  const std::string dataPath = run.status.dataPath.str();
  run.userListName = dataPath + "user.lst";
  run.uploadsName = dataPath + "uploads.dat";
  run.verboseName = dataPath + "verbose.dat";
}

std::unique_ptr<ListWriter> parseCommandLine(Run& run, const std::vector<std::string>& arguments,
                                             ListForm form,
                                             const std::optional<std::string>& title,
                                             ListDates dates) {
  if (arguments.empty()) showUsage(run.platform.console, 1);
  run.listFileName = arguments[0];
  // The names are formed before the list file is created so that it can be told apart from them.
  formDataFileNames(run);
  // None in a watched run, which goes on past a list file it could not create.
  std::unique_ptr<ListWriter> listFile;
  goOnPast(run, RunFile::kListFile,
           [&] { listFile = createListFile(run, arguments, form, title, dates); });
  buildReferenceUser(run);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (run.observer) run.observer->argumentMet(argument, isOption(argument));
    if (isOption(argument)) {
      applyOptionArgument(run, argument);
    } else if (listFile) {
      copyPrefile(run, *listFile, argument);
    }
  }
  // The prefiles' lines go out now, so that a list file that cannot be written is reported here
  // and not hidden behind whatever ends the scan.
  if (listFile) checkFileOperation(listFile->flush(), driver_sites::kListFileFlush);
  return listFile;
}

}  // namespace veldir
