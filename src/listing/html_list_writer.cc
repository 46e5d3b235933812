#include "listing/html_list_writer.h"

#include <string_view>

#include "base/run_end.h"
#include "base/short_string.h"
#include "common/held_argument.h"
#include "listing/base_name_colours.h"
#include "listing/call_sites.h"
#include "listing/html_page_style.h"
#include "listing/listing_format.h"
#include "listing/markup_text.h"

namespace veldir {

namespace {

void appendNumber(std::string& out, std::int64_t value) {
  char digits[kMostNumberBytes];
  out.append(digits, putNumber(digits, value));
}

/// "1 file", "5 files".
void appendFiles(std::string& out, std::int64_t count) {
  appendNumber(out, count);
  out.append(count == 1 ? " file" : " files");
}

/// The size column as the list shows it, without the blanks that fill it to 7.
std::string_view sizeValue(const ShortString<7>& column) {
  std::string_view value = column.view();
  while (!value.empty() && value.back() == ' ')
    value.remove_suffix(1);
  return value;
}

constexpr std::string_view kMarkerMeaning = "extended description left out of this list";

/// What the mark of a new entry means, in the legend of a page whose entries have dates.
constexpr std::string_view kNewMarkLegend =
    "<li><mark>new</mark> before a description: the file was first listed within the last 7 "
    "days.</li>\n";
static_assert(kNewForDays == 7, "the legend names the days an entry stays new");

/// The start of a row, and of its description cell, for an entry that is new and for one that
/// is not. The mark is text a screen reader reads out and a visitor sees without the style.
constexpr std::string_view kNewRowStart = "<tr class=\"new\"><td>";
constexpr std::string_view kNewDescriptionStart = "</td><td><mark>new</mark> ";
constexpr std::string_view kRowStart = "<tr><td>";
constexpr std::string_view kDescriptionStart = "</td><td>";

/// What the values of the size column are, in the column form of the run: the legend above the
/// bases.
constexpr std::string_view kByteSizesLegend =
    "<li><strong>Bytes</strong>: the file's size in bytes. Two numbers (such as <q>110 5</q>): "
    "the file has a point value, so the column shows its length in kilobytes, then its points, "
    "as the board's own lists do.</li>\n";
constexpr std::string_view kLengthAndPointsLegend =
    "<li><strong>Len Pts</strong>: the file's length in kilobytes, then its point value.</li>\n";
constexpr std::string_view kFlagWordsLegend =
    "<li>A word in place of the size: <q>Offline</q>, the file is not on line (ask the "
    "sysop for it); <q>ResLatr</q>, an upload to be resumed later; <q>Unvalid</q>, not yet "
    "validated.</li>\n";

/// A board of more bases than this has its contents set in columns on a wide screen.
constexpr std::size_t kFewBases = 10;

/// The link from each base back to the contents.
constexpr std::string_view kBackLink = "<a class=\"up\" href=\"#contents\">\u2191 Contents</a>\n";

/// The contents go to the file in pieces of about this many bytes.
constexpr std::size_t kContentsPieceBytes = 16 * 1024;

}  // namespace

HtmlListWriter::HtmlListWriter(std::unique_ptr<TextWriter> file, std::string_view listFileName,
                               std::optional<std::string> title, ListDates dates)
    : ListWriter(std::move(file)),
      listFileName_(heldArgument(listFileName).view()),
      title_(std::move(title)),
      dates_(dates) {}

void HtmlListWriter::appendTitle() {
  if (title_) {
    appendHtmlUtf8(text_, *title_);
  } else {
    appendHtmlText(text_, listFileName_);
  }
}

int HtmlListWriter::writeOut() {
  const int result = file().write(text_);
  text_.clear();
  return result;
}

int HtmlListWriter::begin() {
  text_.append(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>");
  appendTitle();
  text_.append("</title>\n<style>\n");
  text_.append(kPageStyle);
  if (dates_ == ListDates::kGiven) text_.append(kNewMarkStyle);
  text_.append("</style>\n</head>\n<body>\n<h1>");
  appendTitle();
  text_.append("</h1>\n");
  return writeOut();
}

int HtmlListWriter::writePrefileLine(std::string_view line) {
  // Each line in an element of its own: the lines are told apart whatever they hold, and the
  // text never starts with a line feed (which an HTML parser drops after <pre>).
  if (!inPrefiles_) text_.append("<pre class=\"prefiles\">");
  inPrefiles_ = true;
  text_.append("<span class=\"line\">");
  appendHtmlText(text_, line);
  text_.append("</span>\n");
  return writeOut();
}

void HtmlListWriter::beginBases(const Run& run, std::int32_t, ListContents contents) {
  byteSizes_ = useByteSizes(run.status);
  contents_ = std::move(contents);
  if (inPrefiles_) text_.append("</pre>\n");
  inPrefiles_ = false;
  writeContents();
  text_.append("<ul class=\"legend\">\n");
  text_.append(byteSizes_ ? kByteSizesLegend : kLengthAndPointsLegend);
  text_.append(kFlagWordsLegend);
  if (!run.showExtendedDescriptions) {
    text_.append("<li><abbr>(v)</abbr> after a description: ");
    text_.append(kMarkerMeaning);
    text_.append(".</li>\n");
  }
  if (dates_ == ListDates::kGiven) text_.append(kNewMarkLegend);
  text_.append("</ul>\n");
  text_.append("<main>\n");
  inBases_ = true;
  checkFileOperation(writeOut(), sites::kPageBases);
}

void HtmlListWriter::writeContents() {
  text_.append(contents_.size() > kFewBases ? "<nav class=\"contents many\""
                                            : "<nav class=\"contents\"");
  text_.append(" id=\"contents\" aria-label=\"Contents\">\n<h2>Contents</h2>\n");
  if (contents_.size() == 0) {
    text_.append("<p>No file base lists any file.</p>\n</nav>\n");
    return;
  }
  text_.append(
      "<table>\n<thead><tr><th>File base</th><th class=\"n\">Files</th></tr></thead>\n"
      "<tbody>\n");
  for (std::size_t i = 0; i < contents_.size(); ++i) {
    const ListContents::Base base = contents_[i];
    text_.append("<tr><td><a href=\"#base-");
    appendNumber(text_, base.number);
    text_.append("\">");
    if (base.name.empty()) {
      text_.append("#");  // a link needs some text: the base number, as the screen shows it
      appendNumber(text_, base.number);
    } else {
      appendHtmlText(text_, base.name);
    }
    text_.append("</a></td><td class=\"n\">");
    appendNumber(text_, base.count);
    text_.append("</td></tr>\n");
    // Written out as it goes, a piece at a time: the contents of a board of many bases are
    // never held twice, and no piece outgrows the file's buffer.
    if (text_.size() >= kContentsPieceBytes) checkFileOperation(writeOut(), sites::kPageBases);
  }
  text_.append("</tbody>\n<tfoot><tr><th>");
  appendNumber(text_, static_cast<std::int64_t>(contents_.size()));
  text_.append(contents_.size() == 1 ? " base" : " bases");
  text_.append("</th><td class=\"n\">");
  appendNumber(text_, contents_.total());
  text_.append("</td></tr></tfoot>\n</table>\n</nav>\n");
}

void HtmlListWriter::baseHeading(const FileBaseRecord& base, std::int64_t number) {
  currentBase_ = number;
  text_.append("<section class=\"base\" id=\"base-");
  appendNumber(text_, number);
  // The entries the contents counted for the base, from which the style sheet guesses the
  // section's height while the browser has not laid it out (it skips what is off screen).
  text_.append("\" style=\"--rows:");
  appendNumber(text_, expectedRows(number));
  text_.append("\">\n<h2><span class=\"bn\">");
  for (const ColouredPart& run : colouredParts(base.name.view())) {
    text_.append("<span class=\"c");
    appendNumber(text_, run.colour);
    text_.append(run.blink ? " k\">" : "\">");
    appendHtmlText(text_, run.bytes);
    text_.append("</span>");
  }
  text_.append("</span>");
  if (base.noRatio) text_.append("<span class=\"nr\"> &lt;No-Ratio&gt;</span>");
  text_.append("</h2>\n");
  text_.append(kBackLink);
  text_.append("<table class=\"files\">\n<thead><tr><th>File name</th><th>");
  text_.append(byteSizes_ ? "Bytes" : "Len Pts");
  text_.append("</th><th>Description</th></tr></thead>\n<tbody>\n");
  checkFileOperation(writeOut(), sites::kPageHeading);
}

void HtmlListWriter::fileEntry(const FileEntryRecord& entry, bool marked,
                               const ExtendedLines& extended, const EntryDates* dates) {
  // The smallest markup that holds a row (the style sheet tells the cells apart by their
  // place), put together in place in the file's buffer: a list of a million entries is written
  // about as fast as its text list only so.
  constexpr std::size_t kMarkup = 192;  // the tags of a row: 105 bytes, 146 for a new entry
  constexpr std::size_t kMost = kMarkup + kMostHtmlBytes * kMostEntryTextBytes + kMarkupSlack;
  const bool isNew = dates != nullptr && isNewEntry(*dates);
  char* out = file().reserve(kMost);
  out = putText(out, isNew ? kNewRowStart : kRowStart);
  out = putHtmlText(out, entry.fileName.view());
  out = putText(out, "</td><td>");
  out = putHtmlText(out, sizeValue(sizeColumn(entry, byteSizes_)));
  out = putText(out, isNew ? kNewDescriptionStart : kDescriptionStart);
  out = putHtmlText(out, entry.description.view());
  if (marked) out = putText(out, "<abbr>(v)</abbr>");
  for (std::size_t i = 0; i < extended.count; ++i) {
    out = putText(out, "<span>");
    out = putHtmlText(out, extended.record.line(i));
    out = putText(out, "</span>");
  }
  out = putText(out, "</td></tr>\n");
  checkFileOperation(file().commit(out), sites::kPageEntry);
}

std::int64_t HtmlListWriter::expectedRows(std::int64_t number) const {
  for (std::size_t i = nextInContents_; i < contents_.size(); ++i) {
    if (contents_[i].number == number) return contents_[i].count;
    if (contents_[i].number > number) break;
  }
  return 1;  // not counted: a base the counting pass found empty
}

std::int64_t HtmlListWriter::countedFor(std::int64_t number, std::int32_t listed) {
  // Both passes walk the bases in the same order, so the contents are followed along.
  while (nextInContents_ < contents_.size() && contents_[nextInContents_].number < number) {
    contentsDiffer_ = true;  // counted, then not listed
    ++nextInContents_;
  }
  if (nextInContents_ == contents_.size() || contents_[nextInContents_].number != number) {
    contentsDiffer_ = true;  // listed, but not counted
    return -1;
  }
  const std::int32_t counted = contents_[nextInContents_++].count;
  if (counted != listed) contentsDiffer_ = true;
  return counted;
}

void HtmlListWriter::endBase(std::int32_t listed) {
  listedTotal_ += listed;
  const std::int64_t counted = countedFor(currentBase_, listed);
  text_.append("</tbody>\n</table>\n<p class=\"count\">");
  appendFiles(text_, listed);
  if (counted < 0) {
    text_.append(" (not in the contents: it had none when they were counted)");
  } else if (counted != listed) {
    text_.append(" (the contents counted ");
    appendNumber(text_, counted);
    text_.append(")");
  }
  text_.append("</p>\n</section>\n");
  checkFileOperation(writeOut(), sites::kPageBaseEnd);
}

int HtmlListWriter::finish() {
  if (inPrefiles_) text_.append("</pre>\n");
  if (inBases_) {
    text_.append("</main>\n");
    if (nextInContents_ < contents_.size()) contentsDiffer_ = true;
    if (contentsDiffer_) {
      text_.append(
          "<footer><p class=\"changed\">Directory files changed while this page was written: "
          "the contents were counted before the bases were listed (");
      appendFiles(text_, contents_.total());
      text_.append("); the bases above hold ");
      appendFiles(text_, listedTotal_);
      text_.append(".</p></footer>\n");
    }
  }
  text_.append("</body>\n</html>\n");
  return writeOut();
}

}  // namespace veldir
