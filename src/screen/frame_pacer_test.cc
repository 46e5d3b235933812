/*
 * Replays scripted steps on a FramePacer with the times given as plain numbers, so no clock or
 * alarm thread takes part. The steps of a case share one fresh pacer, so each depends on the last
 * drawn time and the held flag left by those before it.
 */
#include "screen/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veldir {
namespace {

constexpr std::int64_t kFrame = FramePacer::kFrameMilliseconds;

/// One step of a pacer's life, at a fixed time: a frame drawn, the alarm set or rung, or a
/// decision asked for, with what it must be.
struct Step {
  enum class Kind { kDrawn, kAlarmSet, kAlarmRang, kDecide } kind;
  std::int64_t now = 0;
  // This and the decision are read for a kDecide step only.
  bool shown = true;
  FramePacer::Decision decision = {};
  // Compared after every kind of step, so a step that leaves the alarm set must say true here.
  bool heldForAlarm = false;  // after the step
};

using Kind = Step::Kind;

struct PacingCase {
  const char* name;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and shows the name when a case fails.
void PrintTo(const PacingCase& c, std::ostream* os) {
  *os << c.name;
}

// In the last case the frame drawn at 1000 may be followed at 1033, so asking at 1010 gives a wait
// of 23, written kFrame - 10. Asking does not change the held flag; only the alarm's steps and a
// drawn frame do.
const PacingCase kPacingCases[] = {
    {"the first frame is drawn at once",
     {{Kind::kDecide, 0, false, {true, 0}}, {Kind::kDecide, 5000, false, {true, 0}}}},
    {"a frame within the interval is held for the time left, then drawn",
     {{Kind::kDrawn, 1000},
      {Kind::kDecide, 1000, true, {false, kFrame}},
      {Kind::kDecide, 1000 + kFrame - 1, true, {false, 1}},
      {Kind::kDecide, 1000 + kFrame, true, {true, 0}},
      {Kind::kDecide, 1000 + 10 * kFrame, true, {true, 0}}}},
    {"a terminal that lost its frame is drawn at once, however recent the last",
     {{Kind::kDrawn, 1000}, {Kind::kDecide, 1001, false, {true, 0}}}},
    {"held for the alarm until it rings or a frame is drawn",
     {{Kind::kDrawn, 1000},
      {Kind::kAlarmSet, 1005, true, {}, true},
      {Kind::kDecide, 1010, true, {false, kFrame - 10}, true},
      {Kind::kAlarmRang, 1020, true, {}, false},
      {Kind::kAlarmSet, 1020, true, {}, true},
      {Kind::kDrawn, 1040, true, {}, false},
      {Kind::kDecide, 1040, true, {false, kFrame}, false}}},
};

class PacingTest : public testing::TestWithParam<PacingCase> {};

TEST_P(PacingTest, DecidesFromTheTimesGiven) {
  FramePacer pacer;
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    switch (step.kind) {
      case Kind::kDrawn:
        pacer.drawn(step.now);
        break;
      case Kind::kAlarmSet:
        pacer.alarmSet();
        break;
      case Kind::kAlarmRang:
        pacer.alarmRang();
        break;
      case Kind::kDecide:
        EXPECT_EQ(pacer.decide(step.now, step.shown), step.decision) << "step " << i;
        break;
    }
    EXPECT_EQ(pacer.heldForAlarm(), step.heldForAlarm) << "step " << i;
  }
}

// The case names contain blanks, so no name generator is passed and the tests are numbered.
INSTANTIATE_TEST_SUITE_P(Pacing, PacingTest, testing::ValuesIn(kPacingCases));

}  // namespace
}  // namespace veldir
