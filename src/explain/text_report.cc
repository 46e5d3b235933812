#include "explain/text_report.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "console/cp437.h"
#include "listing/listing_format.h"

namespace veldir {

namespace {

constexpr std::size_t kWidth = 80;
/// Base rows: "  label            value".
constexpr std::size_t kBaseIndent = 2;
constexpr std::size_t kBaseLabelWidth = 17;
/// Trace rows: "    label                  text".
constexpr std::size_t kStepIndent = 4;
constexpr std::size_t kStepLabelWidth = 24;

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

/// Appends a labelled row: the value beside the label when both fit in 80 columns, else on a
/// line of its own, indented a little further (less when the value would not fit then).
void appendRow(std::string& out, std::size_t indent, std::size_t labelWidth, std::string_view label,
               std::string_view value) {
  std::string line(indent, ' ');
  line.append(label);
  const std::size_t column = indent + std::max(labelWidth, label.size() + 1);
  if (column + value.size() <= kWidth) {
    line.resize(column, ' ');
    line.append(value);
    appendLine(out, line);
    return;
  }
  appendLine(out, line);
  const std::size_t room = value.size() < kWidth ? kWidth - value.size() : 0;
  appendLine(out, std::string(std::min(indent + 2, room), ' ').append(value));
}

std::string stepLabel(const TraceStep& step) {
  switch (step.kind) {
    case TraceStep::Kind::kTest:
      return "test " + quoted(step.what) + (step.value ? " true" : " false");
    case TraceStep::Kind::kGroup:
      return "group " + quoted(step.what) + " -> " + quoted(step.reduced);
    case TraceStep::Kind::kStep:
      break;
  }
  return step.what;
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
  std::string text = "veldir ends with runtime error " + std::to_string(base.failure);
  if (base.failure == 100) text += " (the file is too short for its header)";
  return text;
}

}  // namespace

std::string textReferenceUser(const ReferenceSummary& user) {
  std::string raw = "Reference user: SL " + std::to_string(user.sl) + ", DSL " +
                    std::to_string(user.dsl) + ", age " + std::to_string(user.age) + ", sex " +
                    user.sex + ", AR flags " + (user.arFlags.empty() ? "none" : user.arFlags);
  std::string out;
  appendLine(out, raw);
  out += '\n';
  return out;
}

std::string textBase(const BaseExplanation& base) {
  std::string out;
  appendLine(out, "Base " + std::to_string(base.number) + ": " +
                      stripColourCodes(base.base.name.view()).str());
  appendRow(out, kBaseIndent, kBaseLabelWidth, "access condition",
            quoted(base.base.accessCondition.view()));
  for (const TraceStep& step : base.trace.steps()) {
    appendRow(out, kStepIndent, kStepLabelWidth, stepLabel(step), quoted(step.after));
  }
  appendRow(out, kBaseIndent, kBaseLabelWidth, "verdict",
            base.visible ? "visible: no \"%\" is left" : "hidden: a \"%\" is left");
  appendRow(out, kBaseIndent, kBaseLabelWidth, "directory file", quoted(base.directoryName));
  appendRow(out, kBaseIndent, kBaseLabelWidth, "listed", listedText(base));
  out += '\n';
  return out;
}

std::string textTotals(const ExplainTotals& totals) {
  return "Totals: " + std::to_string(totals.bases) + (totals.bases == 1 ? " base, " : " bases, ") +
         std::to_string(totals.visible) + " visible, " + std::to_string(totals.entries) +
         (totals.entries == 1 ? " entry" : " entries") + " listed\n";
}

}  // namespace veldir
