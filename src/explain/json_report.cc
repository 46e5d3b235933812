/*
 * Renders the board check and the explained bases as JSON text by plain string appending. Nested
 * values are finished first and handed as ready JSON to member, which adds the key and the comma;
 * free text goes through jsonString on the way, and names in the file system's form through
 * boardFormOf before that. The pieces for the bases form one document only together:
 * jsonBoardCheck opens the outer object, jsonOpening starts the bases array inside it, jsonBase
 * fills that array, and jsonClosing ends both, so they must be written in that order.
 */
#include "explain/json_report.h"

#include <vector>

#include "base/cp437.h"
#include "listing/listing_format.h"
#include "names/board_name_text.h"
#include "names/drive_folders.h"

namespace veldir {

namespace {

/// "key":value, with a comma in front unless it is the object's first member.
void member(std::string& out, std::string_view key, std::string_view value) {
  // The last character tells whether a member came before, so out must already hold its opening
  // brace: back() on an empty string is undefined. A finished nested object ends in '}' and so
  // still gets its comma after it.
  if (out.back() != '{') out += ',';
  out += '"';
  out.append(key);
  out += "\":";
  // The value goes in as it stands, so it must already be valid JSON: a number, a literal, a
  // quoted string or a finished object or array.
  out.append(value);
}

std::string jsonBool(bool value) {
  return value ? "true" : "false";
}

// Each kind has its own members between kind and text: only a test carries a value, and only a
// group carries what it was reduced to.
std::string jsonStep(const TraceStep& step) {
  std::string out = "{";
  switch (step.kind) {
    case TraceStep::Kind::kTest:
      member(out, "kind", "\"test\"");
      member(out, "test", jsonString(step.what));
      member(out, "value", jsonBool(step.value));
      break;
    case TraceStep::Kind::kStep:
      member(out, "kind", "\"step\"");
      member(out, "step", jsonString(step.what));
      break;
    case TraceStep::Kind::kGroup:
      member(out, "kind", "\"group\"");
      member(out, "group", jsonString(step.what));
      member(out, "reduced", jsonString(step.reduced));
      break;
  }
  member(out, "text", jsonString(step.after));
  out += '}';
  return out;
}

// These words carry their own quotes and go straight to member; passing them through jsonString
// would escape the quotes into the value.
std::string_view directoryWord(DirectoryState state) {
  switch (state) {
    case DirectoryState::kNotOpened:
      return "\"not opened\"";
    case DirectoryState::kCannotOpen:
      return "\"cannot open\"";
    case DirectoryState::kOpened:
      return "\"opened\"";
    case DirectoryState::kFailed:
      break;
  }
  return "\"failed\"";
}

/// Resolved names (in the file system's form), as board bytes.
std::string jsonNames(const std::vector<std::string>& names) {
  std::string out = "[";
  for (const std::string& name : names) {
    // A size above 1 means something follows the bracket: names a and b give ["a","b"], and no
    // names give [].
    if (out.size() > 1) out += ',';
    out += jsonString(boardFormOf(name));
  }
  return out + "]";
}

std::string jsonComponent(const ComponentResolution& component) {
  std::string out = "{";
  member(out, "formed", jsonString(boardFormOf(component.formed)));
  member(out, "entry", jsonString(boardFormOf(component.entry)));
  member(out, "rule", jsonString(ruleWord(component.rule)));
  member(out, "caseMatches", jsonNames(component.caseMatches));
  return out + "}";
}

std::string jsonBoardFile(const BoardFileCheck& file) {
  std::string out = "{";
  member(out, "file", jsonString(runFileWord(file.file)));
  if (file.base >= 0) member(out, "base", std::to_string(file.base));
  // Already board bytes here, unlike a component's formed name, which jsonComponent converts
  // first.
  member(out, "formed", jsonString(file.formed));
  // Without a resolution there is no name to show, so this is null and components below stays an
  // empty array; both keys are present either way.
  member(out, "resolvesTo", file.resolution ? jsonString(boardFormOf(file.resolvedName)) : "null");
  std::string components = "[";
  if (file.resolution) {
    for (const ComponentResolution& component : file.resolution->components) {
      if (components.size() > 1) components += ',';
      components += jsonComponent(component);
    }
  }
  member(out, "components", components + "]");
  member(out, "verdict", jsonString(verdictWord(file.verdict)));
  const bool missing =
      file.verdict == FileVerdict::kMissing || file.verdict == FileVerdict::kNotFolder;
  // The missing part can be empty even under these verdicts, and then neither key is written. An
  // absent missingIn is left out, but an empty one is written as "" and means the current
  // directory.
  if (missing && file.resolution && !file.resolution->missing.empty()) {
    member(out, "missing", jsonString(boardFormOf(file.resolution->missing)));
    if (file.missingIn) member(out, "missingIn", jsonString(boardFormOf(*file.missingIn)));
  }
  if (file.error != 0) member(out, "error", std::to_string(file.error));
  if (file.verdict == FileVerdict::kShort) {
    member(out, "recordSize", std::to_string(file.recordSize));
  }
  // Tests that a count exists, not that it is above zero: a count of 0 for kUploads still gives
  // "bases":0.
  if (file.count) {
    member(out, file.file == RunFile::kUploads ? "bases" : "entries", std::to_string(*file.count));
  }
  if (file.file == RunFile::kDirectory) member(out, "passedOver", jsonBool(file.passedOver));
  if (!file.hint.empty()) member(out, "hint", jsonString(file.hint));
  return out + "}";
}

// Unquoted, unlike directoryWord and historyVerdictWord, so the caller must pass the word through
// jsonString.
std::string_view listFileVerdictWord(ListFileCheck::Verdict verdict) {
  switch (verdict) {
    case ListFileCheck::Verdict::kCreated:
      return "created";
    case ListFileCheck::Verdict::kReplaced:
      return "replaced";
    case ListFileCheck::Verdict::kCannotMake:
      break;
  }
  return "cannot be made";
}

std::string jsonArgument(const ArgumentCheck& argument) {
  std::string out = "{";
  member(out, "argument", jsonString(boardFormOf(argument.argument)));
  switch (argument.use) {
    case ArgumentCheck::Use::kCopied:
      member(out, "reads", "\"prefile\"");
      member(out, "verdict", "\"copied\"");
      break;
    case ArgumentCheck::Use::kSkipped:
      member(out, "reads", "\"prefile\"");
      member(out, "verdict", "\"skipped\"");
      member(out, "reason", jsonString(argument.reason));
      break;
    case ArgumentCheck::Use::kOption:
      member(out, "reads", "\"option\"");
      member(out, "letter", jsonString(std::string(1, argument.letter)));
      member(out, "effect", jsonString(argument.effect));
      break;
  }
  return out + "}";
}

std::string_view historyVerdictWord(HistoryCheck::Verdict verdict) {
  switch (verdict) {
    case HistoryCheck::Verdict::kRead:
      return "\"read\"";
    case HistoryCheck::Verdict::kStarted:
      return "\"started\"";
    case HistoryCheck::Verdict::kRefused:
      break;
  }
  return "\"refused\"";
}

/// The history options: name (null where none was looked at), verdict, then version and
/// entries, or message and exitCode; with --new, newDays, newEntries and ofEntries.
std::string jsonHistory(const HistoryCheck& history) {
  std::string out = "{";
  member(out, "name", history.name.empty() ? "null" : jsonString(boardFormOf(history.name)));
  member(out, "verdict", historyVerdictWord(history.verdict));
  if (history.verdict == HistoryCheck::Verdict::kRefused) {
    member(out, "message", jsonString(history.message));
    member(out, "exitCode", std::to_string(history.exitCode));
  } else {
    member(out, "version", std::to_string(history.version));
    member(out, "entries", std::to_string(history.entries));
  }
  if (history.newDays) {
    member(out, "newDays", std::to_string(*history.newDays));
    // A refused history yields no counts, so newDays then stands alone to show what was asked for.
    if (history.verdict != HistoryCheck::Verdict::kRefused) {
      member(out, "newEntries", std::to_string(history.newEntries));
      member(out, "ofEntries", std::to_string(history.ofEntries));
    }
  }
  return out + "}";
}

/// The member after the board check where veldir's command line was given.
std::string jsonCommandLine(const CommandLineCheck& commandLine) {
  const ListFileCheck& listFile = commandLine.listFile;
  std::string list = "{";
  member(list, "name", jsonString(boardFormOf(listFile.name)));
  member(list, "verdict", jsonString(listFileVerdictWord(listFile.verdict)));
  if (!listFile.reason.empty()) member(list, "reason", jsonString(boardFormOf(listFile.reason)));
  // Two separate grounds end in the same word here; the text report words them differently.
  const bool refused = listFile.guardRefuses || listFile.neverPutInPlace;
  member(list, "guard", refused ? "\"refused\"" : "\"allowed\"");
  list += '}';
  std::string arguments = "[";
  for (const ArgumentCheck& argument : commandLine.arguments) {
    if (arguments.size() > 1) arguments += ',';
    arguments += jsonArgument(argument);
  }
  std::string object = "{";
  member(object, "listFile", list);
  member(object, "arguments", arguments + "]");
  if (commandLine.history) member(object, "history", jsonHistory(*commandLine.history));
  return object + "}";
}

}  // namespace

std::string jsonBoardCheck(const BoardCheck& check) {
  std::string files = "[";
  for (const BoardFileCheck& file : check.files) {
    // Only the first file goes without a comma; with no files the array holds just a line break.
    files += files.size() > 1 ? ",\n" : "\n";
    files += jsonBoardFile(file);
  }
  files += "\n]";
  std::string veldir = "{";
  member(veldir, "stops", jsonBool(check.veldir.stops));
  if (check.veldir.stops) {
    member(veldir, "message", jsonString(check.veldir.message));
  } else {
    member(veldir, "entries", std::to_string(check.veldir.entries));
  }
  member(veldir, "exitCode", std::to_string(check.veldir.exitCode));
  veldir += '}';
  std::string object = "{";
  member(object, "files", files);
  member(object, "hiddenBases", std::to_string(check.hiddenBases));
  member(object, "veldir", veldir);
  // The brace that opens the document stays unclosed; the one added at the end closes only the
  // boardCheck object.
  std::string document = "{\"boardCheck\":" + object + "}";
  if (check.commandLine) document += ",\n\"commandLine\":" + jsonCommandLine(*check.commandLine);
  return document;
}

std::string jsonString(std::string_view bytes) {
  // The glyphs hold no control character, so only the quote and the backslash need escapes.
  std::string glyphs;
  // Conversion comes before escaping. In UTF-8 the bytes of a multi-byte glyph are all 0x80 or
  // above, so the byte loop below cannot mistake part of one for a quote or a backslash. The input
  // a"b comes out as "a\"b".
  appendCp437(glyphs, bytes);
  std::string out = "\"";
  for (const char c : glyphs) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Returns a fragment with no outer braces that ends inside the open bases array, so the bases can
// be written one at a time.
std::string jsonOpening(const ReferenceSummary& user, const DriveSummary& drive) {
  std::string object = "{";
  member(object, "sl", std::to_string(user.sl));
  member(object, "dsl", std::to_string(user.dsl));
  member(object, "age", std::to_string(user.age));
  member(object, "sex", jsonString(user.sex));
  member(object, "arFlags", jsonString(user.arFlags));
  member(object, "userNumber", "0");
  std::string ignored = "[";
  for (const std::string& option : user.ignoredOptions) {
    if (ignored.size() > 1) ignored += ',';
    ignored += jsonString(option);
  }
  member(object, "ignoredOptions", ignored + "]");
  object += '}';
  // Stays null when there is no drive letter. With a letter, folder can still be null, and
  // machineDrive appears only when true, so a reader must take its absence as false.
  std::string driveObject = "null";
  if (drive.letter) {
    driveObject = "{";
    member(driveObject, "letter", jsonString(std::string(1, *drive.letter)));
    member(driveObject, "variable", jsonString(driveVariableName(*drive.letter)));
    member(driveObject, "folder", drive.folder ? jsonString(boardFormOf(*drive.folder)) : "null");
    if (drive.machineDrive) member(driveObject, "machineDrive", "true");
    driveObject += '}';
  }
  return "\"user\":" + object + ",\"drive\":" + driveObject + ",\n\"bases\":[\n";
}

std::string jsonBase(const BaseExplanation& base) {
  std::string out = "{";
  member(out, "number", std::to_string(base.number));
  // Colour codes are stripped from the name only; the condition is shown in full.
  member(out, "name", jsonString(stripColourCodes(base.base.name.view()).view()));
  member(out, "condition", jsonString(base.base.accessCondition.view()));
  member(out, "visible", jsonBool(base.visible));
  std::string steps = "[";
  for (const TraceStep& step : base.trace.steps()) {
    if (steps.size() > 1) steps += ',';
    steps += jsonStep(step);
  }
  steps += ']';
  member(out, "steps", steps);
  member(out, "directoryFile", jsonString(base.directoryName));
  member(out, "directory", directoryWord(base.directory));
  member(out, "entries", std::to_string(base.entries));
  if (base.directory == DirectoryState::kFailed) {
    member(out, "runtimeError", std::to_string(base.failure));
  }
  out += '}';
  return out;
}

std::string jsonClosing(const ExplainTotals& totals) {
  std::string object = "{";
  member(object, "bases", std::to_string(totals.bases));
  member(object, "visible", std::to_string(totals.visible));
  member(object, "entries", std::to_string(totals.entries));
  object += '}';
  // The bracket ends the bases array and the last brace the document. With no bases the array
  // holds only line breaks, which JSON allows.
  return "\n],\n\"totals\":" + object + "}\n";
}

}  // namespace veldir
