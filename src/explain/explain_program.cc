#include "explain/explain_program.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_end.h"
#include "driver/end_report.h"
#include "driver/version.h"
#include "explain/board_observer.h"
#include "explain/explain_arguments.h"
#include "explain/json_report.h"
#include "explain/reference_summary.h"
#include "explain/text_report.h"
#include "listing/run.h"
#include "names/drive_folders.h"
#include "screen/console.h"

namespace veldir {

namespace {

/// Written on standard output for --help, on standard error when an argument is refused.
constexpr std::string_view kUsage =
    "usage: veldir-explain [-options] [--json]\n"
    "       veldir-explain listfile [prefile ...] [-options] [--json]\n"
    "       veldir-explain --help | --version\n"
    "  Shows the files veldir would open and why it lists or hides each file base.\n"
    "  Run it where veldir runs (status.dat in the current directory), with\n"
    "  veldir's options:\n"
    "    -a<flags>  AR flags    -d<n>  DSL    -o<n>  age    -s<n>  SL\n"
    "    -v, -u<n>, -n, -r      accepted; the report names -u, -n and -r as\n"
    "                           ignored, as veldir ignores them\n"
    "  or with veldir's whole command line: then it also says whether the list\n"
    "  file may be made and what becomes of each later argument; it creates,\n"
    "  opens and writes nothing of it. With --history=FILE it reads the\n"
    "  history as veldir would (and with --new=DAYS counts the new files), but\n"
    "  locks, creates and replaces nothing.\n"
    "  --json writes the report as JSON.\n";

/// The exit code of a command line that veldir-explain refuses.
constexpr int kRefusedExitCode = 2;

/// Something that stops the report, said on standard error after "veldir-explain: ", exit
/// code 1.
struct Stop {
  std::string message;
};

/// The exit code of a report that stopped.
constexpr int kStoppedExitCode = 1;

/// An argument as typed, its control bytes shown as "?" so that none reaches the terminal.
std::string typed(std::string_view argument) {
  std::string text(argument);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return text;
}

/// The report's output: every write is checked.
class Report {
 public:
  explicit Report(ByteSink& output) : output_(output) {}
  void write(std::string_view text) {
    if (const int code = output_.write(text); code != 0) {
      throw Stop{"cannot write the report (error " + std::to_string(code) + ")"};
    }
  }

 private:
  ByteSink& output_;
};

/// The report itself, once the arguments are known to be options: the board check, then, where
/// uploads.dat opened, the reference user and every base. Returns 0 when veldir would list the
/// board, 1 when it would stop.
int explain(Run& run, const ExplainArguments& arguments, Report& report) {
  const bool json = arguments.json;
  const CheckedBoard board = checkBoard(run, arguments.options, arguments.commandLine);
  report.write(json ? jsonBoardCheck(board.check) : textBoardCheck(board.check));
  const int exitCode = board.check.veldir.stops ? 1 : 0;
  if (!board.walked) {
    if (json) report.write("}\n");
    return exitCode;
  }
  const ReferenceSummary user = summarizeReferenceUser(run, arguments.ignored);
  const DriveSummary drive = summarizeDrive(run);
  report.write(json ? ",\n" + jsonOpening(user, drive)
                    : textDrive(drive) + textReferenceUser(user));
  for (std::size_t i = 0; i < board.bases.size(); ++i) {
    if (json) {
      if (i > 0) report.write(kJsonBaseSeparator);
      report.write(jsonBase(board.bases[i]));
    } else {
      report.write(textBase(board.bases[i]));
    }
  }
  report.write(json ? jsonClosing(board.totals) : textTotals(board.totals));
  return exitCode;
}

/// Writes the answer to --help or --version. Returns the exit code: 0, or 1 when the output
/// fails.
int answer(std::string_view text, ByteSink& output, ByteSink& errors) {
  if (const int code = output.write(text); code != 0) {
    errors.write("veldir-explain: cannot write the report (error " + std::to_string(code) + ")\n");
    return 1;
  }
  return 0;
}

}  // namespace

int runExplain(const std::vector<std::string>& arguments, FileSystem& files,
               ListFileProbe& listFileProbe, const Clock& clock, const SteadyClock& steadyClock,
               ByteSink& output, ByteSink& errors) {
  const ExplainArguments read = readExplainArguments(arguments);
  switch (read.request) {
    case ExplainArguments::Request::kRefused:
      errors.write("veldir-explain: not an option of veldir or of veldir-explain: " +
                   typed(read.refusedArgument) + "\n" + std::string(kUsage));
      return kRefusedExitCode;
    case ExplainArguments::Request::kHelp:
      return answer(kUsage, output, errors);
    case ExplainArguments::Request::kVersion:
      return answer("veldir-explain " + std::string(kProgramVersion) + "\n", output, errors);
    case ExplainArguments::Request::kReport:
      break;
  }
  // The run context that veldir's own code reads; nothing is drawn on its screen.
  NoOutput noScreen;
  Console console(noScreen);
  Run run(Platform{console, clock, steadyClock, files, listFileProbe, processDriveFolders()});
  Report report(output);
  try {
    return explain(run, read, report);
  } catch (const Stop& stop) {
    errors.write("veldir-explain: " + stop.message + "\n");
    return kStoppedExitCode;
  } catch (const RunEnd& end) {
    errors.write("veldir-explain: " + reportLineOf(end).value_or("") + "\n");
    return exitCodeOf(end);
  }
}

}  // namespace veldir
