/*
 * Pins down what access conditions evaluate to and how they are rewritten on the way, using a
 * clock that stands still so that age, hour and time-left tests have fixed answers. Tables of
 * conditions go through evaluateAccess, either directly or through a helper that supplies user
 * number 0 and the reference clock. Two recording observers turn the evaluator's callbacks into
 * strings, so the order of steps and the text after each can be compared. conditionTests is
 * checked against those same recordings, which ties its separate reading loop to the evaluator's
 * own.
 */
#include "common/access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "common/time_of_day.h"
#include "support/start_up_user.h"

namespace veldir {
namespace {

/// Saturday 15 June 2024, 13:45:30.25.
FixedClock referenceClock() {
  // The 6 after the date is the day of the week that "W" compares. The time gives 13 * 60 + 45 =
  // 825 minutes since midnight for "Y".
  return FixedClock({2024, 6, 15, 6}, {13, 45, 30, 25});
}

/// The caller state of start-up: 2400 baud, nothing allowed, started now.
CallerState callerStartedOn(const Clock& clock) {
  CallerState caller;
  // Stamping the start from the same clock makes the elapsed time zero, so "T" sees the bare
  // allowance.
  caller.startStamp = clockStampNow(clock);
  return caller;
}

bool holds(const std::string& condition, const UserRecord& user = testing::startUpUser()) {
  const FixedClock clock = referenceClock();
  // AccessContext holds references, so the clock and the caller must be named locals that live
  // through the evaluation.
  const CallerState caller = callerStartedOn(clock);
  return evaluateAccess(user, 0, Text(condition), {caller, clock});
}

struct Case {
  std::string condition;
  bool expected;
};

// The pairs around a limit fix the user's values: S50 holds and S51 does not, A20 holds and A21
// does not. In "S99 |S50" the blank beside "|" is no truth character, so the "|" is deleted and "%
// ^" keeps its "%". In "(S99S50S99)|S50" the group becomes "%%", then "%%|^" joins only its
// neighbours to "%^", which ends as "%". B384 asks for 38400, which wraps to -27136 in 16 bits, so
// 2400 baud is enough.
TEST(EvaluateAccessTest, ReferenceUser) {
  const Case cases[] = {
      {"", true},          {"   ", true},     {"S50", true},         {"S51", false},
      {"!S51", true},      {"s50", true},     {"S", true},           {"S50D", true},
      {"SD30", true},      {"VS99", true},    {"S50|S99", true},     {"S99|S99", false},
      {"S99 |S50", false}, {"S50&D50", true}, {"S99S50|S50", false}, {"(S99S50S99)|S50", false},
      {"!(S99)", false},   {"(S50", true},    {"S50)", true},        {"A20", true},
      {"A21", false},      {"D50", true},     {"P0", true},          {"P1", false},
      {"FA", false},       {"RA", false},     {"U0", true},          {"U1", false},
      {"C1", false},       {"!C1", true},     {"B24", true},         {"B96", false},
      {"B384", true},      {"GM", true},      {"gm", true},          {"GF", false},
      {"^", true},         {"S50%", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(holds(c.condition), c.expected) << '"' << c.condition << '"';
}

TEST(EvaluateAccessTest, LettersWithoutAMeaningAreFalseAndNegate) {
  for (const char letter : std::string("EIJKLMNOQZ")) {
    // The digit keeps the letter out of the last position, where it would stay unread and the
    // condition would hold whatever the letter means.
    const std::string test = std::string(1, letter) + "1";
    EXPECT_FALSE(holds(test)) << test;
    EXPECT_TRUE(holds("!" + test)) << test;
  }
  // "W" alone holds because it is never read, while "W " is read, finds no digit and is false.
  const Case cases[] =
      {
          {"XA", false}, {"!XA", true},   {"RZ", false}, {"!RZ", true},
          {"R9", false}, {"!R9", true},   {"W ", false}, {"!W ", true},
          {"W", true},   {"XS50", false},  // X takes the S; 50 stays inert
      };
  for (const Case& c : cases)
    EXPECT_EQ(holds(c.condition), c.expected) << '"' << c.condition << '"';
}

// Numbers wrap to 16 bits before they are compared: 99999 - 2 * 65536 = -31073, which any level of
// 0 or more reaches. "B " appends "00" to an empty argument and so compares against 0.
TEST(EvaluateAccessTest, HowTestsAreRead) {
  const Case cases[] = {
      {"!!S50", false},                   // only the "!" next to the letter belongs to the test
      {"!!S51", true},   {"G M", false},  // G takes the blank
      {"FS50", false},                    // F takes the S
      {"S50A", true},                     // a letter in the last position is inert
      {"S99S", false},   {"S50 S99", false}, {"S65586", true},  // 65586 reduced to 16 bits is 50
      {"S65587", false}, {"P40000", true},                      // -25536
      {"S99999", true},                                         // -31073
      {"U65536", true},  {"B0", true},       {"B", true},       // a letter in the last position
      {"B ", true},  // an empty argument asks for at least 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(holds(c.condition), c.expected) << '"' << c.condition << '"';
}

// "S99))(" is wrapped to "(%))()". The first pass leaves "%)()", the second deletes "%)" and
// leaves "()", and the third leaves nothing, so no "%" remains. "S99)(" is wrapped to "(%)()"
// instead, where the second pass starts at its own "(" and the "%" survives.
TEST(EvaluateAccessTest, OrAndGroups) {
  const Case cases[] = {
      {"%", false},
      {"%|^", true},
      {"^|%", true},
      {"%|%", false},
      {"|^", true},
      {"%|", false},
      {"S50|S99|S99", true},
      {"S99|S99|S50", true},
      {"S50|(S99)", true},
      {"(S99)|S50", true},
      {"(S50S99)|S50", true},
      {"S50(", true},
      {")S99(", false},
      {"S50&&&S99", false},
      {"^^^%", false},
      {"(((S50)))", true},
      {"((S99)", false},
      // A ")" before every "(" keeps the group start of the previous pass, and that pass
      // deletes the "%" along with the ")".
      {"S99))(", true},
      {"S99)(", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(holds(c.condition), c.expected) << '"' << c.condition << '"';
}

TEST(EvaluateAccessTest, TextsKeepTheirFirst160Characters) {
  // The "(" put in front pushes the 160th character out.
  EXPECT_TRUE(holds(std::string(159, ' ') + "%"));
  // One blank fewer puts the "%" at position 160 after the "(" goes in front. The closing ")" is
  // what gets lost, and the group then runs to the end of the text.
  EXPECT_FALSE(holds(std::string(158, ' ') + "%"));
  EXPECT_TRUE(holds(std::string(160, ' ') + "S99"));
  // The whole test fits at 158 to 160 and shrinks to one "%" before the wrapping, so both
  // parentheses fit as well.
  EXPECT_FALSE(holds(std::string(157, ' ') + "S99"));
}

TEST(EvaluateAccessTest, FlagsSexAndLevels) {
  UserRecord user = testing::startUpUser();
  user.addArFlag('A');
  user.addArFlag('S');
  user.letterFlags[0] = 1 << 4;  // flag 4, named "A"
  // Flag 20 is bit 4 of element 2, since 20 = 2 * 8 + 4; "R1" maps to it as 20 + ('1' - '1').
  user.letterFlags[2] = 1 << 4;  // flag 20, named "1"
  user.sex = 'F';
  user.points = 10;
  const Case cases[] = {
      {"FA", true},  {"fa", true},  {"FB", false}, {"FS50", true}, {"RA", true},  {"R1", true},
      {"RL", false}, {"R2", false}, {"GF", true},  {"GM", false},  {"P10", true}, {"P11", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(holds(c.condition, user), c.expected) << '"' << c.condition << '"';
  }
  // "V" asks for a level strictly above its threshold, so levels of 0 fail against the start-up
  // thresholds. Raising one level at a time shows that either is enough.
  user.sl = 0;
  user.dsl = 0;
  EXPECT_FALSE(holds("VS99", user));
  // The blank is the argument of "V". Without it the letter would be last and unread, and the
  // check would pass without testing anything.
  EXPECT_TRUE(holds("!V ", user));
  user.sl = 1;
  EXPECT_TRUE(holds("VS99", user));
  user.sl = 0;
  user.dsl = 1;
  EXPECT_TRUE(holds("VS99", user));
}

TEST(EvaluateAccessTest, ConnectionSpeed) {
  const FixedClock clock = referenceClock();
  CallerState caller = callerStartedOn(clock);
  // "KB" is matched as text before any number is read, so it satisfies "B" with any argument.
  caller.connectionSpeed = "KB";
  EXPECT_TRUE(evaluateAccess(testing::startUpUser(), 0, "B96", {caller, clock}));
  caller.connectionSpeed = "9600";
  // The argument counts in hundreds: B96 compares 9600 with 9600 and holds, B97 asks for 9700.
  EXPECT_TRUE(evaluateAccess(testing::startUpUser(), 0, "B96", {caller, clock}));
  EXPECT_FALSE(evaluateAccess(testing::startUpUser(), 0, "B97", {caller, clock}));
}

TEST(EvaluateAccessTest, UserNumber) {
  const FixedClock clock = referenceClock();
  const CallerState caller = callerStartedOn(clock);
  // The number comes from the argument of evaluateAccess, not from the record, so the same user
  // can match U7 here and U0 elsewhere.
  EXPECT_TRUE(evaluateAccess(testing::startUpUser(), 7, "U7", {caller, clock}));
  EXPECT_FALSE(evaluateAccess(testing::startUpUser(), 7, "U0", {caller, clock}));
}

TEST(EvaluateAccessTest, ClockTests) {
  struct ClockCase {
    TimeOfDay time;
    int dayOfWeek;
    std::string condition;
    bool expected;
  };
  const TimeOfDay afternoon{13, 45, 30, 25};
  const TimeOfDay midnight{0, 0, 0, 0};
  // "W65" matches day 6 by its first digit alone, and "W56" reads 5. A blank counts as 0 for "H",
  // so "H " holds at midnight, but "W " has no digit and fails even on day 0.
  const ClockCase cases[] = {
      {afternoon, 6, "H13", true},  {afternoon, 6, "H14", false},  {afternoon, 6, "!H13", false},
      {afternoon, 6, "H ", false},  {midnight, 0, "H ", true},     {midnight, 0, "H0", true},
      {afternoon, 6, "W6", true},   {afternoon, 6, "W5", false},   {afternoon, 6, "W65", true},
      {afternoon, 6, "W56", false}, {midnight, 0, "W0", true},     {midnight, 0, "W ", false},
      {afternoon, 6, "Y825", true}, {afternoon, 6, "Y826", false}, {midnight, 0, "Y0", true},
      {midnight, 0, "Y1", false},
  };
  for (const ClockCase& c : cases) {
    // The date stays the same while the day of the week varies, because "W" reads that field as
    // given and does not derive it from the date.
    const FixedClock clock({2024, 6, 15, c.dayOfWeek}, c.time);
    const CallerState caller = callerStartedOn(clock);
    EXPECT_EQ(evaluateAccess(testing::startUpUser(), 0, Text(c.condition), {caller, clock}),
              c.expected)
        << '"' << c.condition << "\" at " << c.time.hour << ":" << c.time.minute;
  }
}

TEST(EvaluateAccessTest, ClockIsReadAtEachEvaluation) {
  FixedClock clock = referenceClock();
  const CallerState caller = callerStartedOn(clock);
  EXPECT_TRUE(evaluateAccess(testing::startUpUser(), 0, "H13", {caller, clock}));
  // The caller refers to no clock, and the context refers to this one, so the new time reaches the
  // next evaluation.
  clock.setTime({14, 0, 0, 0});
  EXPECT_FALSE(evaluateAccess(testing::startUpUser(), 0, "H13", {caller, clock}));
  EXPECT_TRUE(evaluateAccess(testing::startUpUser(), 0, "H14", {caller, clock}));
}

TEST(EvaluateAccessTest, TimeLeftInWholeMinutes) {
  struct TimeCase {
    std::int16_t allowance;
    ClockStamp start;
    TimeOfDay now;
    std::string condition;
    bool expected;
  };
  // With 60 minutes allowed and 90 seconds used, 3510 seconds are left, which is 58 whole minutes.
  // Division cuts toward zero, so -59 seconds still satisfy T0 and -60 seconds, being -1 minute,
  // do not. From 23:59:50 to 00:00:10 the elapsed time is 10 - 86390 = -86380 seconds, which
  // leaves 1439 minutes.
  const TimeCase cases[] = {
      {60, {0, 10, 0, 0}, {10, 1, 30, 0}, "T58", true},
      {60, {0, 10, 0, 0}, {10, 1, 30, 0}, "T59", false},
      {60, {0, 10, 0, 0}, {10, 1, 30, 0}, "!T59", true},
      {0, {0, 10, 0, 0}, {10, 0, 0, 0}, "T0", true},
      {0, {0, 10, 0, 0}, {10, 0, 0, 0}, "T1", false},
      {0, {0, 10, 0, 0}, {10, 0, 59, 0}, "T0", true},  // -59 s is 0 whole minutes
      {0, {0, 10, 0, 0}, {10, 1, 0, 0}, "T0", false},
      // Past midnight within one day number the elapsed time is negative.
      {0, {0, 23, 59, 50}, {0, 0, 10, 0}, "T1439", true},
      {0, {0, 23, 59, 50}, {0, 0, 10, 0}, "T1440", false},
  };
  for (const TimeCase& c : cases) {
    const FixedClock clock({2024, 6, 16, 0}, c.now);
    CallerState caller;
    caller.allowanceMinutes = c.allowance;
    caller.startStamp = c.start;
    EXPECT_EQ(evaluateAccess(testing::startUpUser(), 0, Text(c.condition), {caller, clock}),
              c.expected)
        << '"' << c.condition << '"';
  }
}

TEST(EvaluateAccessTest, AgeIsTheGivenAgeWhenThere) {
  const FixedClock clock = referenceClock();
  UserRecord user = testing::startUpUser();
  // The birthday falls on the clock's own day, so the twelfth year counts as complete on the day
  // itself.
  user.birthDate = "06/15/12";
  EXPECT_EQ(userAge(user, clock), 12);
  // This helper builds its own reference clock, with the same date as the one above, so both ways
  // of asking see the same age.
  EXPECT_FALSE(holds("A18", user));
  EXPECT_TRUE(holds("A12", user));
  user.givenAge = 40;
  EXPECT_EQ(userAge(user, clock), 40);
  EXPECT_TRUE(holds("A18", user));
  EXPECT_TRUE(holds("A40", user));
  EXPECT_FALSE(holds("A41", user));
}

TEST(ReduceGroupTest, OrThenTheFourAndPasses) {
  struct GroupCase {
    const char* inside;
    const char* expected;
  };
  // The "and" passes do not start over: "^%^%" loses its second "^" in the third pass and its
  // first in the fourth, and the "%%" left behind stays because that pass is already done. In
  // "^||%" the first "|" has another "|" after it and is deleted, and the second then joins "^"
  // and "%".
  const GroupCase cases[] = {
      {"", ""},       {"^", "^"},     {"%^%", "%%"}, {"^%^", "%"},  {"^%^%", "%%"}, {"^|%", "^"},
      {"%|%", "%"},   {"|^", "^"},    {"^|", "^"},   {"a|^", "a^"}, {"%%%%", "%"},  {"^^^", "^"},
      {"^ %", "^ %"}, {"%|^|%", "^"}, {"^||%", "^"}, {"%^|%", "%"}, {"%%|^^", "%"},
  };
  for (const GroupCase& c : cases)
    EXPECT_EQ(reduceGroup(c.inside).view(), c.expected) << c.inside;
}

/// Records every step the evaluator reports.
class RecordingObserver : public AccessObserver {
 public:
  void testReplaced(std::string_view test, bool value, const Text& after) override {
    // The view points into a test that lives only for one turn of the evaluator's loop, so its
    // characters are copied. The form "test=truth text" is taken apart again by the test that
    // compares conditionTests with the evaluator.
    steps.push_back(std::string(test) + (value ? "=^ " : "=% ") + after.str());
  }
  // Group reductions arrive here too, under the step name "group", unless a derived class
  // overrides groupReduced.
  void stepDone(std::string_view step, const Text& after) override {
    steps.push_back(std::string(step) + " " + after.str());
  }
  void verdict(const Text& text, bool value) override {
    finalText = text.str();
    holds = value;
    ++verdicts;
  }
  std::vector<std::string> steps;
  std::string finalText;
  bool holds = false;
  // Counts the calls, so that a verdict reported twice or not at all can be told from a single
  // one.
  int verdicts = 0;
};

TEST(AccessObserverTest, SeesEveryStepInOrder) {
  const FixedClock clock = referenceClock();
  const CallerState caller = callerStartedOn(clock);
  RecordingObserver observer;
  EXPECT_TRUE(
      evaluateAccess(testing::startUpUser(), 0, "(S99S50&!s99)|S50", {caller, clock}, &observer));
  // Tests are replaced while "&" still stands. Deleting "&" brings two "^" together, and the
  // collapse that follows shortens them before the inner group is reduced.
  const std::vector<std::string> expected = {
      "S99=% (%S50&!S99)|S50",
      "S50=^ (%^&!S99)|S50",
      "!S99=^ (%^&^)|S50",
      "S50=^ (%^&^)|^",
      "parenthesised ((%^&^)|^)",
      "deleted & ((%^^)|^)",
      "collapsed ^^ ((%^)|^)",
      "group (%|^)",
      "group ^",
  };
  EXPECT_EQ(observer.steps, expected);
  EXPECT_EQ(observer.finalText, "^");
  EXPECT_TRUE(observer.holds);
}

TEST(AccessObserverTest, VerdictAgreesWithTheResult) {
  const FixedClock clock = referenceClock();
  const CallerState caller = callerStartedOn(clock);
  for (const char* condition : {"", "S50", "S99", "(S99S50S99)|S50", "S99))(", "S50)", "(S50",
                                "%|^", "S50%", ")S99(", "S50 S99"}) {
    RecordingObserver observer;
    const bool result =
        evaluateAccess(testing::startUpUser(), 0, condition, {caller, clock}, &observer);
    EXPECT_EQ(observer.verdicts, 1) << condition;
    EXPECT_EQ(observer.holds, result) << condition;
    EXPECT_EQ(observer.finalText.find('%') == std::string::npos, result) << condition;
    // Only "(" is sure to be gone: "S50)" is wrapped to "(^))" and ends as "^)", with its surplus
    // ")" still there.
    EXPECT_EQ(observer.finalText.find('('), std::string::npos) << condition;
    // The evaluator copies groups only when it is watched, so the unwatched run must be shown to
    // give the same verdict.
    EXPECT_EQ(evaluateAccess(testing::startUpUser(), 0, condition, {caller, clock}), result)
        << condition;
  }
}

TEST(ConditionTestsTest, AreTheTestsTheEvaluatorReadsWhereTheyStand) {
  struct TestsCase {
    const char* condition;
    std::vector<ConditionTest> tests;
  };
  // Positions refer to the condition as given, though the reader works on a shrinking text. In
  // "s50|!d9" the first test shrinks by 2, so "!D9" is found at 3 to 5 and reported at 5 to 7.
  const TestsCase cases[] = {
      {"", {}},
      {"S50", {{"S50", 1, 3}}},
      {"s50|!d9", {{"S50", 1, 3}, {"!D9", 5, 7}}},
      // A letter takes no digit after a blank; C, F, G, R, V, X take any one character.
      {"S 50", {{"S", 1, 1}}},
      {"F (S20", {{"F ", 1, 2}, {"S20", 4, 6}}},
      {"VS99", {{"VS", 1, 2}}},
      {"!!S1", {{"!S1", 2, 4}}},
      {"! S1", {{"S1", 3, 4}}},
      // A letter in the last position is never read.
      {"S50D", {{"S50", 1, 3}}},
      {"F", {}},
  };
  for (const TestsCase& c : cases)
    EXPECT_EQ(conditionTests(Text(c.condition)), c.tests) << c.condition;
}

TEST(ConditionTestsTest, AgreeWithTheTestsTheEvaluatorReplaces) {
  const FixedClock clock = referenceClock();
  const CallerState caller = callerStartedOn(clock);
  // Arguments can swallow operators: "!!F!G(R)X|V" reads as "!F!", "G(", "R)" and "X|", and its
  // last "V" is not read.
  for (const char* condition : {"(S99S50&!s99)|S50", "S99 |S50", "!!F!G(R)X|V", "S20&(D99",
                                "A1B2C3D4E5F6G7H8", "S50 D 9|P", "FS50GMRA!VX1"}) {
    RecordingObserver observer;
    evaluateAccess(testing::startUpUser(), 0, condition, {caller, clock}, &observer);
    std::vector<std::string> replaced;
    for (const std::string& step : observer.steps) {
      const std::size_t equals = step.find('=');
      // A replaced test has its truth character right after "=" and then a blank. None of the
      // conditions contains "=", so the other steps are passed over.
      if (equals != std::string::npos && equals > 0 && step[equals + 2] == ' ')
        replaced.push_back(step.substr(0, equals));
    }
    std::vector<std::string> read;
    const std::string upper = upperCaseText(Text(condition)).str();
    for (const ConditionTest& test : conditionTests(Text(condition))) {
      read.push_back(test.text);
      // Positions count from 1 and substr from 0. The comparison uses the upper-cased condition
      // because the test texts are upper-cased.
      EXPECT_EQ(upper.substr(test.first - 1, test.last - test.first + 1), test.text) << condition;
    }
    EXPECT_EQ(read, replaced) << condition;
  }
}

/// Records the groups as the evaluator reduces them.
class GroupObserver : public RecordingObserver {
 public:
  // Does not call the base version, which would report the same reduction a second time through
  // stepDone.
  void groupReduced(const Text& group, const Text& reduced, const Text& after) override {
    groups.push_back(group.str() + " -> " + reduced.str() + " : " + after.str());
  }
  std::vector<std::string> groups;
};

TEST(AccessObserverTest, NamesEachGroupAndWhatItBecame) {
  const FixedClock clock = referenceClock();
  const CallerState caller = callerStartedOn(clock);
  struct GroupTrace {
    const char* condition;
    std::vector<std::string> groups;
  };
  // "(S50" is wrapped to "((^)", so the second pass finds no ")" and its group "(^" runs to the
  // end. In "S50))(" the second pass starts at the "^" left by the first and treats it as the
  // opening character, so nothing is put back.
  const GroupTrace cases[] = {
      {"(S99S50S99)|S50", {"(%^%) -> %% : (%%|^)", "(%%|^) -> % : %"}},
      {"(S50", {"(^) -> ^ : (^", "(^ -> ^ : ^"}},
      {"", {"() ->  : "}},
      // A surplus ")" before the "(": the second pass passes no "(" and keeps the start.
      {"S50))(", {"(^) -> ^ : ^)()", "^) ->  : ()", "() ->  : "}},
  };
  for (const GroupTrace& c : cases) {
    GroupObserver observer;
    evaluateAccess(testing::startUpUser(), 0, c.condition, {caller, clock}, &observer);
    EXPECT_EQ(observer.groups, c.groups) << c.condition;
    // Reported once, as groups, not also as the step "group".
    for (const std::string& step : observer.steps)
      EXPECT_NE(step.rfind("group", 0), 0u) << step;
  }
}

}  // namespace
}  // namespace veldir
