/*
 * Writes a list as a single JSON object, piece by piece in document order. begin opens the object
 * and its prefileLines array, beginBases closes that array and opens bases, baseHeading, fileEntry
 * and endBase fill in one base at a time, and finish closes what is still open. Most pieces are
 * gathered in text_ and sent on by writeOut, while entries are put straight into the file's
 * buffer. Calls leave arrays open for the next one to fill or close, so the output is valid JSON
 * only in that order.
 */
#include "listing/json_list_writer.h"

#include "base/run_end.h"
#include "base/short_string.h"
#include "common/held_argument.h"
#include "common/moment_text.h"
#include "history/history_date.h"
#include "listing/base_name_colours.h"
#include "listing/call_sites.h"
#include "listing/listing_format.h"
#include "listing/markup_text.h"

namespace veldir {

JsonListWriter::JsonListWriter(std::unique_ptr<TextWriter> file, std::string_view listFileName,
                               std::optional<std::string> title, ListDates dates)
    : ListWriter(std::move(file)),
      listFileName_(heldArgument(listFileName).view()),
      title_(std::move(title)),
      dates_(dates) {}

// Empties text_ even when the write fails, so a failed piece is not sent again in front of the
// next one.
int JsonListWriter::writeOut() {
  const int result = file().write(text_);
  text_.clear();
  return result;
}

// The name goes in unescaped, so it has to be one that needs no escaping. Passing first leaves out
// the comma, both for the first key of an object and where the caller has already written the
// comma itself.
void JsonListWriter::key(std::string_view name, bool first) {
  if (!first) text_ += ',';
  text_ += '"';
  text_.append(name);
  text_.append("\":");
}

void JsonListWriter::string(std::string_view bytes) {
  text_ += '"';
  appendJsonText(text_, bytes);
  text_ += '"';
}

void JsonListWriter::number(std::int64_t value) {
  char digits[kMostNumberBytes];
  // putNumber returns the end of the digits it wrote, so this appends a range and needs no
  // terminating zero.
  text_.append(digits, putNumber(digits, value));
}

void JsonListWriter::boolean(bool value) {
  text_.append(value ? "true" : "false");
}

int JsonListWriter::begin() {
  text_ += '{';
  key("schema", true);
  string(dates_ == ListDates::kGiven ? kListSchema : kListSchemaWithoutDates);
  key("listFile");
  string(listFileName_);
  if (title_) {
    key("title");
    text_ += '"';
    // The title is handled as UTF-8, so it can't go through string(), which escapes with
    // appendJsonText.
    appendJsonUtf8(text_, *title_);
    text_ += '"';
  }
  text_ += ',';
  key("prefileLines", true);
  text_ += '[';
  return writeOut();
}

int JsonListWriter::writePrefileLine(std::string_view line) {
  if (!firstInArray_) text_ += ',';
  firstInArray_ = false;
  text_ += '\n';
  string(line);
  return writeOut();
}

// Leaves the contents unused: each base gets its own count from endBase, after its entries.
void JsonListWriter::beginBases(const Run& run, std::int32_t total, ListContents) {
  byteSizes_ = useByteSizes(run.status);
  text_.append("],\n");
  key("generated", true);
  string(isoDateTime(run.platform.clock.now()));
  text_.append(",\n");
  key("board", true);
  text_ += '{';
  key("dataPath", true);
  string(run.status.dataPath.view());
  key("columns");
  text_.append(byteSizes_ ? "\"bytes\"" : "\"lengthAndPoints\"");
  text_.append("},\n");

  const UserRecord& user = run.referenceUser;
  key("caller", true);
  text_ += '{';
  key("sl", true);
  number(user.sl);
  key("dsl");
  number(user.dsl);
  key("age");
  if (user.givenAge) {
    number(*user.givenAge);
  } else {
    text_.append("null");
  }
  key("birthDate");
  string(user.birthDate.view());
  key("sex");
  const char sex = static_cast<char>(user.sex);
  string(std::string_view(&sex, 1));
  key("arFlags");
  std::string flags;
  // Tries the 32 codes from 64 ('@') to 95 ('_') in ascending order, so a user with flags C and A
  // gets "AC", and one with none gets an empty string.
  for (int c = 64; c <= 95; ++c) {
    if (user.hasArFlag(static_cast<unsigned char>(c))) flags += static_cast<char>(c);
  }
  string(flags);
  key("connectionSpeed");
  string(run.caller.connectionSpeed.view());
  text_.append("},\n");

  key("extendedDescriptions", true);
  boolean(run.showExtendedDescriptions);
  key("countedEntries");
  number(total);
  key("bases");
  text_ += '[';
  // The flag also served the prefile lines; without this reset the first base would follow a comma
  // whenever there had been any.
  firstInArray_ = true;
  inBases_ = true;
  checkFileOperation(writeOut(), sites::kJsonBases);
}

void JsonListWriter::baseHeading(const FileBaseRecord& base, std::int64_t baseNumber) {
  if (!firstInArray_) text_ += ',';
  firstInArray_ = false;
  text_.append("\n{");
  key("number", true);
  number(baseNumber);
  key("name");
  string(stripColourCodes(base.name.view()).view());
  key("codedName");
  string(base.name.view());
  key("nameColours");
  text_ += '[';
  bool firstPart = true;
  for (const ColouredPart& part : colouredParts(base.name.view())) {
    if (!firstPart) text_ += ',';
    firstPart = false;
    text_ += '{';
    key("text", true);
    string(part.bytes);
    key("colour");
    number(part.colour);
    key("blink");
    boolean(part.blink);
    text_ += '}';
  }
  text_ += ']';
  key("noRatio");
  boolean(base.noRatio);
  key("entries");
  text_ += '[';
  // text_ has to go out before the first entry, because fileEntry bypasses it and the heading
  // would otherwise land after the entries.
  checkFileOperation(writeOut(), sites::kJsonHeading);
  firstEntry_ = true;
}

namespace {

/// The size column without the blanks that pad it: "110 5", "12800", "Offline".
std::string_view trimmedColumn(std::string_view column) {
  const std::size_t first = column.find_first_not_of(' ');
  // For an empty or all-blank column; substr would throw if given npos as its start.
  if (first == std::string_view::npos) return {};
  // For " 12800" first is 1 and the last non-blank is at 5, so the length is 5 + 1 - 1 = 5.
  return column.substr(first, column.find_last_not_of(' ') + 1 - first);
}

}  // namespace

void JsonListWriter::fileEntry(const FileEntryRecord& entry, bool marked,
                               const ExtendedLines& extended, const EntryDates* dates) {
  // Put together in place in the file's buffer, from whole pieces (each key with the
  // punctuation around it): a list of a million entries is written about as fast as its text
  // list only so. Every entry has every key, null where the list shows no such size, and the
  // two dates where it has them.
  constexpr std::size_t kPunctuation = 320;  // keys, flags, numbers: under 230; dates: 54
  // The put functions are given no end to check against, so this must cover the longest entry,
  // with each text byte at its longest escape. A new key or flag has to fit within kPunctuation.
  constexpr std::size_t kMost = kPunctuation + kMostJsonBytes * kMostEntryTextBytes + kMarkupSlack;
  char* out = file().reserve(kMost);
  out = putText(out, firstEntry_ ? "\n{\"fileName\":\"" : ",\n{\"fileName\":\"");
  firstEntry_ = false;
  out = putJsonText(out, entry.fileName.view());
  const ShortString<7> column = sizeColumn(entry, byteSizes_);
  out = putText(out, "\",\"sizeColumn\":\"");
  out = putJsonText(out, column.view());
  out = putText(out, "\",\"sizeText\":\"");
  out = putText(out, trimmedColumn(column.view()));  // digits, blanks, "-" or a flag word
  // The size the column shows when no flag word stands in for it.
  const ShownSize size = shownSize(entry, byteSizes_);
  // Either bytes or the pair length and points is filled in, and the other is null. The leading
  // quote in both branches closes sizeText.
  if (size.inBytes) {
    out = putText(out, "\",\"bytes\":");
    out = putNumber(out, size.bytes);
    out = putText(out, ",\"length\":null,\"points\":null");
  } else {
    out = putText(out, "\",\"bytes\":null,\"length\":");
    out = putNumber(out, size.kilobytes);
    out = putText(out, ",\"points\":");
    out = putNumber(out, size.points);
  }
  out = putText(out, ",\"flags\":[");
  // Stays empty until a flag has been written, so with only resumeLater and notValidated set the
  // skipped offline leaves no stray comma.
  std::string_view separator;
  for (const auto& [set, name] :
       {std::pair{entry.offline, std::string_view("\"offline\"")},
        std::pair{entry.resumeLater, std::string_view("\"resumeLater\"")},
        std::pair{entry.notValidated, std::string_view("\"notValidated\"")}}) {
    if (!set) continue;
    out = putText(out, separator);
    out = putText(out, name);
    separator = ",";
  }
  out = putText(out, "],\"description\":\"");
  out = putJsonText(out, entry.description.view());
  out = putText(out, marked ? "\",\"extendedLeftOut\":true,\"extended\":["
                            : "\",\"extendedLeftOut\":false,\"extended\":[");
  for (std::size_t i = 0; i < extended.count; ++i) {
    out = putText(out, i == 0 ? "\"" : ",\"");
    out = putJsonText(out, extended.record.line(i));
    out = putText(out, "\"");
  }
  // The keys depend on this pointer but the schema named in begin depends on dates_, so the two
  // agree only if the caller passes dates for every entry exactly when it chose ListDates::kGiven.
  if (dates) {
    out = putText(out, "],\"firstListed\":\"");
    out = putText(out, isoDateText(dates->firstListed));
    out = putText(out, "\",\"lastListed\":\"");
    out = putText(out, isoDateText(dates->lastListed));
    out = putText(out, "\"}");
  } else {
    out = putText(out, "]}");
  }
  checkFileOperation(file().commit(out), sites::kJsonEntry);
}

void JsonListWriter::endBase(std::int32_t listed) {
  listedTotal_ += listed;
  text_.append("],");
  key("entryCount", true);
  number(listed);
  text_ += '}';
  checkFileOperation(writeOut(), sites::kJsonBaseEnd);
}

int JsonListWriter::finish() {
  // Closes bases, or prefileLines when beginBases was never called, so a list that ends early is
  // still complete JSON, with an entryCount of what endBase has added up.
  text_.append(inBases_ ? "\n]," : "],");
  key("entryCount", true);
  number(listedTotal_);
  text_.append("}\n");
  return writeOut();
}

}  // namespace veldir
