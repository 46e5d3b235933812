#include "explain/explain_program.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/cp437.h"
#include "console/drive_folders.h"
#include "console/record_file.h"
#include "console/run_end.h"
#include "driver/command_line.h"
#include "driver/reference_user.h"
#include "driver/status_file.h"
#include "driver/version.h"
#include "explain/base_explanation.h"
#include "explain/explain_arguments.h"
#include "explain/json_report.h"
#include "explain/reference_summary.h"
#include "explain/text_report.h"
#include "listing/base_list.h"
#include "listing/records.h"
#include "listing/run.h"

namespace veldir {

namespace {

/// Written on standard output for --help, on standard error when an argument is refused.
constexpr std::string_view kUsage =
    "usage: veldir-explain [-options] [--json]\n"
    "       veldir-explain --help | --version\n"
    "  Shows why veldir lists or hides each file base. Run it where veldir runs\n"
    "  (status.dat in the current directory), with veldir's options:\n"
    "    -a<flags>  AR flags    -d<n>  DSL    -o<n>  age    -s<n>  SL\n"
    "    -v, -u<n>, -n, -r      accepted; the report names -u, -n and -r as\n"
    "                           ignored, as veldir ignores them\n"
    "  --json writes the report as JSON.\n";

/// The exit code of a command line that veldir-explain refuses.
constexpr int kRefusedExitCode = 2;

/// Something that stops the report, said on standard error after "veldir-explain: ".
struct Stop : RunEnd {
  explicit Stop(std::string text) : RunEnd(1, false), message(std::move(text)) {}
  std::string message;
};

/// A name formed from the board's data, as glyphs (it may hold any byte).
std::string shown(std::string_view bytes) {
  std::string text;
  appendCp437(text, bytes);
  return text;
}

/// An argument as typed, its control bytes shown as "?" so that none reaches the terminal.
std::string typed(std::string_view argument) {
  std::string text(argument);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return text;
}

std::string statusFailureText(const StatusFileFailure& failure) {
  switch (failure.step) {
    case StatusFileFailure::Step::kOpen:
      return "cannot open status.dat in the current directory";
    case StatusFileFailure::Step::kRead:
      if (failure.code == 100) return "status.dat is shorter than one status record (5666 bytes)";
      return "cannot read status.dat (error " + std::to_string(failure.code) + ")";
    case StatusFileFailure::Step::kClose:
      break;
  }
  return "cannot close status.dat (error " + std::to_string(failure.code) + ")";
}

/// The report's output: every write is checked.
class Report {
 public:
  explicit Report(ByteSink& output) : output_(output) {}
  void write(std::string_view text) {
    if (const int code = output_.write(text); code != 0) {
      throw Stop("cannot write the report (error " + std::to_string(code) + ")");
    }
  }

 private:
  ByteSink& output_;
};

/// Opens uploads.dat as veldir does, and makes sure it holds a base: veldir's walk reads
/// record 0 before its first end test.
std::unique_ptr<RecordFile> openUploads(Run& run) {
  const std::string name = shown(run.uploadsName);
  int error = 0;
  auto uploads = RecordFile::openBoardFile(run.names, run.uploadsName, kFileBaseRecordSize, error);
  if (!uploads) throw Stop("cannot open " + name);
  std::int64_t records = 0;
  if (const int code = uploads->recordCount(records); code != 0) {
    throw Stop("cannot read " + name + " (error " + std::to_string(code) + ")");
  }
  if (records == 0) throw Stop(name + " holds no file base (veldir ends with runtime error 100)");
  return uploads;
}

/// The report itself, once the arguments are known to be options.
void explain(Run& run, const ExplainArguments& arguments, Report& report) {
  const bool json = arguments.json;
  StatusRecord status;
  if (const auto failure = loadStatusRecord(run.names, status)) {
    throw Stop(statusFailureText(*failure));
  }
  run.status = status;
  formDataFileNames(run);
  buildReferenceUser(run);
  for (const std::string& option : arguments.options)
    applyOptionArgument(run, option);
  auto uploads = openUploads(run);

  const ReferenceSummary user = summarizeReferenceUser(run, arguments.ignored);
  const DriveSummary drive = summarizeDrive(run);
  report.write(json ? jsonOpening(user, drive) : textDrive(drive) + textReferenceUser(user));
  ExplainTotals totals;
  BaseWalk walk(*uploads, run.platform.interrupt());
  while (walk.next()) {
    const BaseExplanation base = explainBase(run, walk);
    totals.add(base);
    if (json) {
      if (totals.bases > 1) report.write(kJsonBaseSeparator);
      report.write(jsonBase(base));
    } else {
      report.write(textBase(base));
    }
  }
  report.write(json ? jsonClosing(totals) : textTotals(totals));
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

int runExplain(const std::vector<std::string>& arguments, FileSystem& files, const Clock& clock,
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
  Run run(Platform{console, clock, files, processDriveFolders()});
  Report report(output);
  try {
    explain(run, read, report);
  } catch (const RuntimeFailure& failure) {
    // A failed operation comes only from the walk over uploads.dat's bases (status.dat and the
    // opening of uploads.dat say what failed themselves).
    errors.write("veldir-explain: cannot read " + shown(run.uploadsName) + " (error " +
                 std::to_string(failure.code) + ")\n");
    return 1;
  } catch (const Stop& stop) {
    errors.write("veldir-explain: " + stop.message + "\n");
    return stop.exitCode();
  } catch (const RunEnd& end) {
    errors.write("veldir-explain: " + end.report().value_or("") + "\n");
    return end.exitCode();
  }
  return 0;
}

}  // namespace veldir
