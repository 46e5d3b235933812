#include "listing/progress_display.h"

#include <charconv>
#include <string_view>

#include "base/short_string.h"
#include "common/text.h"
#include "listing/listing_format.h"
#include "screen/pc_colours.h"

namespace veldir {

namespace {

// The labels of rows 9 to 11, 17 characters each; the dashes are code page 437 byte 196.
constexpr std::string_view kDirectoryLabel = "Directory \xC4\xC4\xC4\xC4\xC4> ";
constexpr std::string_view kFileNumberLabel = "File number \xC4\xC4\xC4> ";
constexpr std::string_view kPercentLabel = "Percent done \xC4\xC4> ";
static_assert(kDirectoryLabel.size() == 17 && kFileNumberLabel.size() == 17 &&
              kPercentLabel.size() == 17);

constexpr int kValueColumn = 18;
constexpr int kBaseRow = 9;
constexpr int kDoneRow = 10;
constexpr int kPercentRow = 11;

constexpr int kLabelColour = pc_colours::kLightBlue;
constexpr int kValueColour = pc_colours::kLightCyan;
constexpr int kBaseColour = pc_colours::kYellow;

/// value as decimal text with no fill, written at the start of digits; what intToText gives.
std::string_view decimal(char (&digits)[16], std::int32_t value) {
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return {digits, static_cast<std::size_t>(end - digits)};
}

/// The share of total that done is, in whole percent: done x 100 / total in 64 bits, never
/// above 100; 100 when total is 0 or below.
std::int32_t percentDone(std::int32_t done, std::int32_t total) {
  if (total <= 0) return 100;
  const std::int64_t percent = std::int64_t{done} * 100 / total;
  return static_cast<std::int32_t>(percent > 100 ? 100 : percent);
}

}  // namespace

void ProgressDisplay::showTotalAndLabels() {
  console_.write(intToText(total_).view());
  console_.write(" files total.");
  console_.lineEnd();
  console_.lineEnd();
  console_.setForeground(kLabelColour);
  console_.writeLine(kDirectoryLabel);
  console_.writeLine(kFileNumberLabel);
  console_.writeLine(kPercentLabel);
  console_.lineEnd();
  console_.setForeground(kValueColour);
}

void ProgressDisplay::showBase(const FileBaseRecord& base, std::int64_t number) {
  showPending();
  console_.moveCursor(kValueColumn, kBaseRow);
  console_.setForeground(kBaseColour);
  console_.clearToEndOfLine();
  LineText text = stripColourCodes(base.name.view());
  text.append(" #");
  // The record number of uploads.dat is 64-bit; intToText takes 32.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  console_.write(text.view());
}

void ProgressDisplay::showPending() {
  if (pending_) drawPending();
}

void ProgressDisplay::showPendingAtEnd() {
  console_.drawAfterEnd([this] { showPending(); });
}

void ProgressDisplay::drawPending() {
  // The digits go straight from a small buffer, no Text is built.
  char digits[16];
  const std::string_view done = decimal(digits, *done_);
  console_.moveCursor(kValueColumn, kDoneRow);
  console_.write(done);
  const std::int32_t percent = percentDone(*done_, total_);
  if (drawnPercent_ != percent) {
    const std::string_view number = decimal(digits, percent);
    digits[number.size()] = '%';
    console_.moveCursor(kValueColumn, kPercentRow);
    console_.write(std::string_view(digits, number.size() + 1));
    drawnPercent_ = percent;
    // The last showDone left the cursor after the file number when its percentage was that of
    // the one before.
    if (previousDone_ && percentDone(*previousDone_, total_) == percent) {
      console_.moveCursor(kValueColumn + static_cast<int>(done.size()), kDoneRow);
    }
  }
  pending_ = false;
}

}  // namespace veldir
