// Feeds arbitrary bytes to the number reader, the width fitter and the access evaluator, and
// aborts when something that must hold for every input does not. The input is a condition,
// then optionally kSectionSeparator and the reference user's start: a first line
// "Y M D h m s" for the clock (run_settings.h's clock, without a step), then options, one a
// line, applied as the command line applies them (-s30, -o40, -aAB, ...), to the user that
// start-up builds. Without them the user is start-up's, on 15 June 2024 at 13:45:30.25.
// The condition may be as long as the evaluator's text (160 characters), past the 72 bytes a
// base's field holds and the whole run reads: the evaluator is held to every text it may be
// given.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <string>

#include "board_input.h"
#include "common/access.h"
#include "common/caller_state.h"
#include "common/text.h"
#include "common/time_of_day.h"
#include "driver/reference_user.h"
#include "listing/run.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "run_settings.h"
#include "screen/console.h"
#include "screen/transcript_output.h"
#include "support/memory_file_system.h"
#include "support/memory_list_file_probe.h"

namespace veldir {
namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

/// A plain reading of a text of one to nine decimal digits, to hold the number reader against.
bool plainDigits(std::string_view text, std::int32_t& value) {
  // Nine digits are the limit because 999999999 still fits in 32 bits, while ten digits could
  // overflow the sum below.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

void checkTextToInt(const Text& text) {
  const std::int16_t value = textToInt(text);
  std::int32_t plain = 0;
  if (plainDigits(text.view(), plain)) {
    // The reader must wrap like a 16-bit integer: "70000" gives 4464 and "40000" gives -25536.
    require(value == static_cast<std::int16_t>(static_cast<std::uint16_t>(plain & 0xFFFF)),
            "textToInt of plain digits");
  }
}

void checkFitToWidth(const Text& text, std::int16_t width) {
  const Text fitted = fitToWidth(text, width);
  const std::int16_t visible = visibleLength(fitted);
  if (width < 0) {
    require(fitted.empty(), "a negative width gives the empty text");
    return;
  }
  require(visible == width || (fitted.length() == Text::kCapacity && visible < width),
          "fitToWidth reaches the width unless the capacity stops the padding");
  const std::size_t common = fitted.length() < text.length() ? fitted.length() : text.length();
  require(fitted.view().substr(0, common) == text.view().substr(0, common),
          "fitToWidth keeps the text's start");
  // Text::at counts from 1, so the loop runs from the first added character to the last, and not
  // at all when nothing was added.
  for (std::size_t i = text.length() + 1; i <= fitted.length(); ++i) {
    require(fitted.at(i) == ' ', "fitToWidth pads with blanks");
  }
}

/// Checks each step as the evaluator reports it.
class CheckingObserver : public AccessObserver {
 public:
  void testReplaced(std::string_view, bool, const Text& after) override {
    require(after.length() <= length_, "replacing a test never lengthens the text");
    length_ = after.length();
  }
  // A group pass must make the text strictly shorter, so repeated passes have to come to an end.
  // The comparison has to come before length_ takes the new length.
  void stepDone(std::string_view step, const Text& after) override {
    if (step == "group") {
      require(after.length() < length_, "every group pass shortens the text");
    }
    length_ = after.length();
  }
  void verdict(const Text& finalText, bool holds) override {
    require(verdicts_++ == 0, "one verdict");
    // find counts positions from 1 and gives 0 when there is no match.
    require(finalText.find("(") == 0, "no group is left");
    require(holds == (finalText.find("%") == 0), "the verdict is the absence of a %");
    holds_ = holds;
  }
  bool holds() const { return holds_; }
  int verdicts() const { return verdicts_; }

 private:
  // One more than the longest text, so a group pass reported first meets the strict comparison
  // even when its text fills the capacity.
  std::size_t length_ = Text::kCapacity + 1;
  bool holds_ = false;
  int verdicts_ = 0;
};

/// The reference user and caller state as start-up builds them on the clock, then the options
/// of the user section (its lines after the first) applied in order.
struct ReferenceRun {
  ReferenceRun(const Clock& clock, std::string_view options)
      : transcript(screen),
        console(transcript),
        run(Platform{console, clock, steadyClock, files, probe}) {
    buildReferenceUser(run);
    while (!options.empty()) {
      const std::size_t end = options.find('\n');
      const std::string_view line = options.substr(0, end);
      if (line.size() >= 2 && line[0] == '-') applyOption(run, line[1], line.substr(2));
      if (end == std::string_view::npos) break;
      options.remove_prefix(end + 1);
    }
  }

  StringSink screen;
  TranscriptOutput transcript;
  Console console;
  const FixedSteadyClock steadyClock;
  testing::MemoryFileSystem files;
  testing::MemoryListFileProbe probe{files};
  Run run;
};

void checkAccess(const Text& condition, std::string_view userSection) {
  const std::size_t firstLine = userSection.find('\n');
  fuzzing::ClockStart start;
  start.time = {13, 45, 30, 25};
  if (!userSection.empty()) {
    start = fuzzing::clockOf(
        fuzzing::wordsOf("clock " + std::string(userSection.substr(0, firstLine)), 8));
    start.stepHundredths = 0;
  }
  const FixedClock clock(start.date, start.time);
  const ReferenceRun reference(
      clock, firstLine == std::string_view::npos ? "" : userSection.substr(firstLine + 1));
  const UserRecord& user = reference.run.referenceUser;
  const CallerState& caller = reference.run.caller;
  CheckingObserver observer;
  const bool observed = evaluateAccess(user, 0, condition, {caller, clock}, &observer);
  require(observer.verdicts() == 1 && observer.holds() == observed, "the verdict is the result");
  require(evaluateAccess(user, 0, condition, {caller, clock}) == observed,
          "the observer changes nothing");
}

}  // namespace
}  // namespace veldir

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = input.find(veldir::fuzzing::kSectionSeparator);
  const std::string_view bytes = input.substr(0, separator);
  const std::string_view userSection =
      separator == std::string_view::npos
          ? std::string_view()
          : input.substr(separator + veldir::fuzzing::kSectionSeparator.size());
  const veldir::Text text(bytes);
  veldir::checkTextToInt(text);
  // The first two bytes also give a width, anywhere in the signed 16-bit range.
  const auto width = size >= 2 ? static_cast<std::int16_t>(data[0] | (data[1] << 8))
                               : static_cast<std::int16_t>(size);
  veldir::checkFitToWidth(text, width);
  veldir::checkFitToWidth(text, static_cast<std::int16_t>(width % 200));
  veldir::checkAccess(text, userSection);
  return 0;
}
