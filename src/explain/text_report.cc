#include "explain/text_report.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/drive_folders.h"
#include "listing/listing_format.h"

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

}  // namespace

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
  } else if (drive.folder) {
    appendLine(out, std::string("Drive ") + *drive.letter + ": " + quoted(*drive.folder) + " (" +
                        driveVariableName(*drive.letter) + ")");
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
