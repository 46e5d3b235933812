#include "explain/text_report.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "explain/condition_hints.h"
#include "listing/listing_format.h"
#include "names/board_name_text.h"
#include "names/drive_folders.h"
#include "platform/open_failure.h"

namespace veldir {

namespace {

constexpr std::size_t kWidth = 80;
/// Base rows: the label from column 3, the value from column 20.
constexpr std::size_t kBaseIndent = 2;
constexpr std::size_t kBaseLabelWidth = 17;
/// Trace rows: the step from column 5, the text after it from column 31.
constexpr std::size_t kStepIndent = 4;
constexpr std::size_t kStepLabelWidth = 26;

/// Board bytes between double quotes (still raw: glyphs are made per line).
std::string quoted(std::string_view bytes) {
  std::string text = "\"";
  text.append(bytes);
  text += '"';
  return text;
}

/// A resolved name (in the file system's form) between double quotes, as board bytes.
std::string quotedName(std::string_view name) {
  return quoted(boardFormOf(name));
}

/// Appends a line of raw bytes as glyphs. Every byte is one glyph, one column wide.
void appendLine(std::string& out, std::string_view raw) {
  appendCp437(out, raw);
  out += '\n';
}

/// Where a continuation line holding piece starts: a little further in than the row, less
/// when the piece would not fit in 80 columns then.
std::size_t continuationIndent(std::size_t indent, std::string_view piece) {
  const std::size_t room = piece.size() < kWidth ? kWidth - piece.size() : 0;
  return std::min(indent + 2, room);
}

/// Appends a labelled row. The label is made of pieces joined by blanks. When the label and
/// the value fit in 80 columns, the value stands beside the label at the row's column; else
/// the label's pieces fill lines as far as they fit, and the value gets a line of its own.
void appendRow(std::string& out, std::size_t indent, std::size_t labelWidth,
               const std::vector<std::string>& label, std::string_view value) {
  std::string joined;
  for (const std::string& piece : label)
    joined.append(joined.empty() ? "" : " ").append(piece);
  const std::size_t column = indent + std::max(labelWidth, joined.size() + 1);
  if (column + value.size() <= kWidth) {
    std::string line(indent, ' ');
    line.append(joined).resize(column, ' ');
    appendLine(out, line.append(value));
    return;
  }
  std::string line(indent, ' ');
  bool first = true;
  for (const std::string& piece : label) {
    if (first) {
      line.append(piece);
    } else if (line.size() + 1 + piece.size() <= kWidth) {
      line.append(" ").append(piece);
    } else {
      appendLine(out, line);
      line.assign(continuationIndent(indent, piece), ' ').append(piece);
    }
    first = false;
  }
  appendLine(out, line);
  appendLine(out, std::string(continuationIndent(indent, value), ' ').append(value));
}

std::vector<std::string> stepLabel(const TraceStep& step) {
  switch (step.kind) {
    case TraceStep::Kind::kTest:
      return {"test", quoted(step.what), step.value ? "true" : "false"};
    case TraceStep::Kind::kGroup:
      return {"group", quoted(step.what), "->", quoted(step.reduced)};
    case TraceStep::Kind::kStep:
      break;
  }
  return {step.what};
}

std::string entriesText(std::int16_t entries) {
  return std::to_string(entries) + (entries == 1 ? " entry" : " entries");
}

/// What veldir lists of the base, and why.
std::string listedText(const BaseExplanation& base) {
  switch (base.directory) {
    case DirectoryState::kNotOpened:
      return "nothing: the base is hidden, its file is not opened";
    case DirectoryState::kCannotOpen:
      return "nothing: the file does not open";
    case DirectoryState::kOpened:
      return entriesText(base.entries);
    case DirectoryState::kFailed:
      break;
  }
  std::string text = "veldir ends: runtime error " + std::to_string(base.failure);
  if (base.failure == 100) text += " (too short for its header)";
  return text;
}

/// Board check rows: a file's row from column 3 with its name from column 20, the rows below it
/// from column 5, their values from column 20 too.
constexpr std::size_t kFileIndent = 2;
constexpr std::size_t kFileLabelWidth = 17;
constexpr std::size_t kCheckIndent = 4;
constexpr std::size_t kCheckLabelWidth = 15;

/// The text cut at its blanks, but not at those between double quotes.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> pieces(1);
  bool quotedPart = false;
  for (const char c : text) {
    if (c == '"') quotedPart = !quotedPart;
    if (c == ' ' && !quotedPart) {
      if (!pieces.back().empty()) pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

/// Appends a labelled row whose value is text filled into lines of 80 columns: beside the
/// label at the row's column, each further line at that column too.
void appendParagraph(std::string& out, std::size_t indent, std::size_t labelWidth,
                     std::string_view label, std::string_view text) {
  const std::size_t column = indent + labelWidth;
  std::string line(indent, ' ');
  line.append(label).resize(column, ' ');
  bool first = true;
  for (const std::string& piece : words(text)) {
    if (!first && line.size() + 1 + piece.size() > kWidth) {
      appendLine(out, line);
      line.assign(column, ' ');
      first = true;
    }
    line.append(first ? "" : " ").append(piece);
    first = false;
  }
  appendLine(out, line);
}

std::string countText(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

/// A component that did not match as it stands: what it reached and by which rule; the case
/// matches where there were several.
void appendComponent(std::string& out, const ComponentResolution& component) {
  std::string rule(ruleWord(component.rule));
  if (component.rule == NameRule::kDriveVariable) rule = driveVariableName(component.formed[0]);
  if (component.rule == NameRule::kMachineDrive) rule = "the machine's drive";
  appendRow(out, kCheckIndent, kCheckLabelWidth, {quotedName(component.formed)},
            "-> " + quotedName(component.entry) + " (" + rule + ")");
  if (component.caseMatches.size() < 2) return;
  std::string matches = "case matches";
  for (const std::string& match : component.caseMatches)
    matches.append(" ").append(quotedName(match));
  appendParagraph(
      out, kCheckIndent, kCheckLabelWidth, "",
      matches + ": the first in byte order, " + quotedName(component.entry) + ", is read");
}

/// The folder a drive variable names, where that is what is missing.
const std::string& driveFolder(const BoardFileCheck& file) {
  return file.resolution->components.front().entry;
}

/// The row that says what veldir's open made of the file: its label and value.
std::pair<std::string, std::string> verdictRow(const BoardFileCheck& file) {
  const std::string path = file.resolution ? quotedName(file.resolvedName) : std::string();
  switch (file.verdict) {
    case FileVerdict::kOpens:
      if (!file.count) return {"opens", path};
      if (file.file == RunFile::kUploads)
        return {"opens", path + ", " + countText(*file.count, "base", "bases")};
      return {"opens", path + ", " + countText(*file.count, "entry", "entries") + " listed"};
    case FileVerdict::kShort:
      return {"opens", path + ", shorter than its first record (" +
                           std::to_string(file.recordSize) + " bytes)"};
    case FileVerdict::kNotOpened:
      return {"not opened", "veldir reads no user.lst; the list file may not be it"};
    case FileVerdict::kMissing: {
      if (!file.resolution) return {"does not open", "the name holds a byte 0"};
      const std::string& missing = file.resolution->missing;
      if (missing.empty()) return {"does not open", path + " leads nowhere"};
      if (!file.missingIn) return {"does not open", quotedName(driveFolder(file)) + " is missing"};
      return {"does not open",
              quotedName(missing) + " is missing " +
                  (file.missingIn->empty() ? std::string("in the current directory")
                                           : "in " + quotedName(*file.missingIn))};
    }
    case FileVerdict::kNotFolder:
      if (!file.missingIn)
        return {"does not open", quotedName(driveFolder(file)) + " is not a folder"};
      return {"does not open", quotedName(file.resolution->missing) + " is not a folder"};
    case FileVerdict::kNotRegular:
      return {"does not open",
              path + " is not a regular file" + (file.isFolder ? " but a folder" : "")};
    case FileVerdict::kMayNotBeRead:
      return {"does not open", path + " may not be read"};
    case FileVerdict::kMayNotBeWritten: {
      std::string value = path + " may not be written";
      const OpenFailure failure = openFailureOf(file.error);
      if (failure == OpenFailure::kReadOnlyMedium) value += " (a read-only mount)";
      if (failure == OpenFailure::kInUse) value += " (a program being run)";
      return {"does not open", value};
    }
    case FileVerdict::kInUse:
      return {"does not open", path + " is in use by another program"};
    case FileVerdict::kOpenFails:
      return {"does not open", path + ": error " + std::to_string(file.error)};
    case FileVerdict::kListingFails:
      return {"not resolved",
              "a folder on the way could not be listed: error " + std::to_string(file.error)};
    case FileVerdict::kReadFails:
      break;
  }
  return {"opens", path + ", but reading it fails: error " + std::to_string(file.error)};
}

/// What becomes of the run when the file does not serve: none where the last line says it all.
std::optional<std::string> consequence(const BoardFileCheck& file) {
  const bool mayNotBeWritten = file.verdict == FileVerdict::kMayNotBeWritten;
  if (file.file == RunFile::kDirectory && file.verdict != FileVerdict::kOpens) {
    if (!file.passedOver) return "veldir ends its run on it";
    return mayNotBeWritten ? "veldir treats it as missing: the base is passed over"
                           : "the base is passed over";
  }
  if (mayNotBeWritten) return "veldir treats it as missing";
  return std::nullopt;
}

void appendBoardFile(std::string& out, const BoardFileCheck& file) {
  const std::string label = file.file == RunFile::kDirectory ? "base " + std::to_string(file.base)
                                                             : std::string(runFileWord(file.file));
  appendRow(out, kFileIndent, kFileLabelWidth, {label}, quoted(file.formed));
  if (file.resolution && file.verdict != FileVerdict::kNotOpened) {
    for (const ComponentResolution& component : file.resolution->components) {
      if (component.rule != NameRule::kExact || !component.caseMatches.empty()) {
        appendComponent(out, component);
      }
    }
  }
  const auto [verdict, value] = verdictRow(file);
  appendRow(out, kCheckIndent, kCheckLabelWidth, {verdict}, value);
  if (const auto then = consequence(file)) {
    appendRow(out, kCheckIndent, kCheckLabelWidth, {"so"}, *then);
  }
  if (!file.hint.empty()) appendParagraph(out, kCheckIndent, kCheckLabelWidth, "hint", file.hint);
}

/// The list file's rows: what veldir's open would make of it, and the guard's verdict.
void appendListFile(std::string& out, const ListFileCheck& listFile) {
  appendRow(out, kFileIndent, kFileLabelWidth, {"list file"}, quotedName(listFile.name));
  const std::string name = quotedName(listFile.name);
  switch (listFile.verdict) {
    case ListFileCheck::Verdict::kCreated:
      appendRow(out, kCheckIndent, kCheckLabelWidth, {"created"},
                name + " is not there; its folder may be written");
      break;
    case ListFileCheck::Verdict::kReplaced:
      appendRow(out, kCheckIndent, kCheckLabelWidth, {"replaced"},
                name + " is there and may be written");
      break;
    case ListFileCheck::Verdict::kCannotMake:
      appendParagraph(out, kCheckIndent, kCheckLabelWidth, "cannot be made",
                      name + " " + listFile.reason);
      break;
  }
  if (listFile.guardRefuses) {
    appendParagraph(out, kCheckIndent, kCheckLabelWidth, "guard",
                    "refused: it is, or once made would be, a file the run reads (status.dat, "
                    "uploads.dat, verbose.dat, user.lst, a directory file, a prefile)");
  } else if (listFile.neverPutInPlace) {
    appendParagraph(out, kCheckIndent, kCheckLabelWidth, "guard",
                    "refused: it could never be put in place (a file of the kernel, as on "
                    "/proc or /sys; a file mounted there from its folder's own device; an "
                    "append-only or immutable file)");
  } else {
    appendRow(out, kCheckIndent, kCheckLabelWidth, {"guard"},
              "allowed: it is none of the files the run reads");
  }
}

/// An argument after the list file: copied or skipped as a prefile, or read as an option.
void appendArgument(std::string& out, std::size_t number, const ArgumentCheck& argument) {
  appendRow(out, kFileIndent, kFileLabelWidth, {"argument " + std::to_string(number)},
            quotedName(argument.argument));
  switch (argument.use) {
    case ArgumentCheck::Use::kCopied:
      appendRow(out, kCheckIndent, kCheckLabelWidth, {"prefile"}, "copied: it may be read");
      break;
    case ArgumentCheck::Use::kSkipped:
      appendRow(out, kCheckIndent, kCheckLabelWidth, {"prefile"},
                "skipped without a word: it " + argument.reason);
      break;
    case ArgumentCheck::Use::kOption:
      appendRow(out, kCheckIndent, kCheckLabelWidth, {"option"},
                quoted(std::string(1, argument.letter)) + ": " + argument.effect);
      break;
  }
}

/// What --new's days let in: "first listed today", "first listed at most 7 days before today".
std::string newDaysText(int days) {
  if (days == 0) return "first listed today";
  return "first listed at most " + countText(days, "day", "days") + " before today";
}

/// The history's rows: the file, read or started (its version and entries) or refused with
/// veldir's line, and with --new how many of the entries veldir would list are new.
void appendHistory(std::string& out, const HistoryCheck& history) {
  appendRow(out, kFileIndent, kFileLabelWidth, {"history"},
            history.name.empty() ? std::string("not looked at") : quotedName(history.name));
  const std::string version = "format version " + std::to_string(history.version);
  switch (history.verdict) {
    case HistoryCheck::Verdict::kRead:
      appendParagraph(
          out, kCheckIndent, kCheckLabelWidth, "read",
          version + ", " +
              countText(static_cast<std::int64_t>(history.entries), "entry", "entries"));
      break;
    case HistoryCheck::Verdict::kStarted:
      appendParagraph(out, kCheckIndent, kCheckLabelWidth, "started",
                      quotedName(history.name) +
                          " is not there: a new history is started: every file listed tonight "
                          "is new (" +
                          version + ")");
      break;
    case HistoryCheck::Verdict::kRefused:
      appendParagraph(out, kCheckIndent, kCheckLabelWidth, "refused",
                      "exit code " + std::to_string(history.exitCode) + ": " + history.message);
      return;
  }
  if (history.newDays) {
    appendParagraph(out, kCheckIndent, kCheckLabelWidth, "new",
                    std::to_string(history.newEntries) + " of " +
                        countText(history.ofEntries, "entry", "entries") + " (" +
                        newDaysText(*history.newDays) + "): veldir lists only those");
  }
}

void appendCommandLine(std::string& out, const CommandLineCheck& commandLine) {
  appendListFile(out, commandLine.listFile);
  for (std::size_t i = 0; i < commandLine.arguments.size(); ++i)
    appendArgument(out, i + 2, commandLine.arguments[i]);
  if (commandLine.history) appendHistory(out, *commandLine.history);
}

}  // namespace

std::string textBoardCheck(const BoardCheck& check) {
  std::string out;
  appendLine(out, "Board check: the files veldir would open");
  for (std::size_t i = 0; i < check.files.size(); ++i) {
    appendBoardFile(out, check.files[i]);
    // Start-up meets its command line once status.dat is read.
    if (i == 0 && check.commandLine) appendCommandLine(out, *check.commandLine);
  }
  if (check.hiddenBases > 0) {
    appendLine(out, "  " + countText(check.hiddenBases, "hidden base", "hidden bases") +
                        ": veldir does not open " +
                        (check.hiddenBases == 1 ? "its directory file" : "their directory files"));
  }
  const VeldirOutcome& veldir = check.veldir;
  if (veldir.stops) {
    appendLine(out, "veldir would stop with exit code " + std::to_string(veldir.exitCode) + ": " +
                        veldir.message);
  } else {
    appendLine(out, "veldir would list " + countText(veldir.entries, "entry", "entries") +
                        " and exit with code 0");
  }
  out += '\n';
  return out;
}

std::string textReferenceUser(const ReferenceSummary& user) {
  std::string out;
  appendLine(out, "Reference user: SL " + std::to_string(user.sl) + ", DSL " +
                      std::to_string(user.dsl) + ", age " + std::to_string(user.age) + ", sex " +
                      user.sex);
  appendLine(out, "AR flags: " + (user.arFlags.empty() ? std::string("none") : user.arFlags));
  if (!user.ignoredOptions.empty()) {
    // Options fill lines of 80 columns; each further line is indented by two.
    std::string line = "Ignored, as veldir ignores them:";
    for (const std::string& option : user.ignoredOptions) {
      if (line.size() > 2 && line.size() + 1 + option.size() > kWidth) {
        appendLine(out, line);
        line.clear();  // assigning " " here trips a false -Wrestrict at -O3
        line.push_back(' ');
      }
      line.append(" ").append(option);
    }
    appendLine(out, line);
  }
  out += '\n';
  return out;
}

std::string textDrive(const DriveSummary& drive) {
  std::string out;
  if (!drive.letter) {
    appendLine(out, "Drive: none (the data path " + quoted(drive.dataPath) + " names no drive)");
  } else if (drive.folder && drive.machineDrive) {
    appendLine(out, std::string("Drive ") + *drive.letter + ": the machine's drive " +
                        quotedName(*drive.folder) + " (" + driveVariableName(*drive.letter) +
                        " is not set)");
  } else if (drive.folder) {
    appendLine(out, std::string("Drive ") + *drive.letter + ": " + quotedName(*drive.folder) +
                        " (" + driveVariableName(*drive.letter) + ")");
  } else {
    appendLine(out, std::string("Drive ") + *drive.letter + ": the folder \"" + *drive.letter +
                        ":\" beside status.dat (" + driveVariableName(*drive.letter) +
                        " is not set)");
  }
  return out;
}

std::string textBase(const BaseExplanation& base) {
  std::string out;
  appendLine(out, "Base " + std::to_string(base.number) + ": " +
                      stripColourCodes(base.base.name.view()).str());
  appendRow(out, kBaseIndent, kBaseLabelWidth, {"access condition"},
            quoted(base.base.accessCondition.view()));
  for (const TraceStep& step : base.trace.steps()) {
    appendRow(out, kStepIndent, kStepLabelWidth, stepLabel(step), quoted(step.after));
  }
  appendRow(out, kBaseIndent, kBaseLabelWidth, {"verdict"},
            base.visible ? "visible: no \"%\" is left" : "hidden: a \"%\" is left");
  for (const std::string& hint : conditionHints(Text(base.base.accessCondition.view()), base.trace))
    appendParagraph(out, kBaseIndent, kBaseLabelWidth, "hint", hint);
  appendRow(out, kBaseIndent, kBaseLabelWidth, {"directory file"}, quoted(base.directoryName));
  appendRow(out, kBaseIndent, kBaseLabelWidth, {"listed"}, listedText(base));
  out += '\n';
  return out;
}

std::string textTotals(const ExplainTotals& totals) {
  return "Totals: " + std::to_string(totals.bases) + (totals.bases == 1 ? " base, " : " bases, ") +
         std::to_string(totals.visible) + " visible, " + std::to_string(totals.entries) +
         (totals.entries == 1 ? " entry" : " entries") + " listed\n";
}

}  // namespace veldir
