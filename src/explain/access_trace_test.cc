/*
 * Checks the step-by-step trace of an access condition against the evaluator that reports it. The
 * fixture builds the start-up reference user on a fixed clock, and its trace() turns the steps
 * into lines that tables of expected steps are compared with. Another table compares hints about a
 * condition with a plainer condition of the same verdict, and a seeded random loop checks rules
 * that hold whatever the condition. In the step texts "^" is a true test and "%" a false one.
 */
#include "explain/access_trace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/reference_user.h"
#include "explain/condition_hints.h"
#include "listing/run.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"
#include "screen/console.h"

namespace veldir {
namespace {

/// A step as one line: "S99=% text", "parenthesised text", "(group) -> reduced : text".
std::string describe(const TraceStep& step) {
  // The switch has no default, so a compiler that warns about unhandled enumerators points here
  // when a Kind is added. A named step leaves the switch for the return below it.
  switch (step.kind) {
    case TraceStep::Kind::kTest:
      return step.what + (step.value ? "=^ " : "=% ") + step.after;
    case TraceStep::Kind::kGroup:
      return step.what + " -> " + step.reduced + " : " + step.after;
    case TraceStep::Kind::kStep:
      break;
  }
  return step.what + " " + step.after;
}

/// The reference user veldir builds without options, on Saturday 15 June 2024 at 12:00.
class TraceTest : public ::testing::Test {
 protected:
  TraceTest() { buildReferenceUser(run_); }

  /// The evaluation with a trace, checked against the evaluation without one.
  std::vector<std::string> trace(const std::string& condition, bool& holds) {
    AccessTrace observed;
    const AccessContext context{run_.caller, clock_};
    holds = evaluateAccess(run_.referenceUser, 0, Text(condition), context, &observed);
    // The verdict told to the observer must match the returned one, and a second evaluation
    // without an observer must agree, so watching changes nothing. EXPECT is used because ASSERT
    // cannot return from a function that gives back a value.
    EXPECT_EQ(observed.holds(), holds) << condition;
    EXPECT_EQ(evaluateAccess(run_.referenceUser, 0, Text(condition), context), holds) << condition;
    std::vector<std::string> lines;
    for (const TraceStep& step : observed.steps())
      lines.push_back(describe(step));
    return lines;
  }

  // The order of these members matters: they are constructed from top to bottom, listFileProbe_ is
  // made from files_, console_ from noScreen_, and run_ from the others.
  FixedClock clock_{{2024, 6, 15, 6}, {12, 0, 0, 0}};
  FixedSteadyClock steadyClock_;
  MachineFileSystem files_;
  MachineListFileProbe listFileProbe_{files_};
  NoOutput noScreen_;
  Console console_{noScreen_};
  // The qualified name is needed because testing::Test has a member called Run, which the plain
  // name would find first.
  veldir::Run run_{Platform{console_, clock_, steadyClock_, files_, listFileProbe_}};
};

struct TraceCase {
  std::string condition;
  std::vector<std::string> steps;
  bool holds;
};

TEST_F(TraceTest, ShowsTheSharpEdgesStepByStep) {
  // Each trace replaces the tests from left to right, then has the three named steps, then reduces
  // groups from the inside out. The verdict is false while a "%" is left: "S50|S99" becomes "^|%"
  // and reduces to "^", which holds, but "S99 |S50" ends as "% ^", which does not.
  const TraceCase cases[] = {
      // The blank before "|" turns it into "and".
      {"S99 |S50",
       {"S99=% % |S50", "S50=^ % |^", "parenthesised (% |^)", "deleted & (% |^)",
        "collapsed ^^ (% |^)", "(% |^) -> % ^ : % ^"},
       false},
      // A "!" before "(" negates nothing.
      {"!(S99)",
       {"S99=% !(%)", "parenthesised (!(%))", "deleted & (!(%))", "collapsed ^^ (!(%))",
        "(%) -> % : (!%)", "(!%) -> !% : !%"},
       false},
      // A letter at the end is never evaluated.
      {"S50D",
       {"S50=^ ^D", "parenthesised (^D)", "deleted & (^D)", "collapsed ^^ (^D)", "(^D) -> ^D : ^D"},
       true},
      // The group reduces to two characters: "|" joins only the second with S50's "^"...
      {"(S99S50S99)|S50",
       {"S99=% (%S50S99)|S50", "S50=^ (%^S99)|S50", "S99=% (%^%)|S50", "S50=^ (%^%)|^",
        "parenthesised ((%^%)|^)", "deleted & ((%^%)|^)", "collapsed ^^ ((%^%)|^)",
        "(%^%) -> %% : (%%|^)", "(%%|^) -> % : %"},
       false},
      {"S50|S99",
       {"S50=^ ^|S99", "S99=% ^|%", "parenthesised (^|%)", "deleted & (^|%)", "collapsed ^^ (^|%)",
        "(^|%) -> ^ : ^"},
       true},
      // V takes the S as its argument; the 99 stays, inert.
      {"VS99",
       {"VS=^ ^99", "parenthesised (^99)", "deleted & (^99)", "collapsed ^^ (^99)",
        "(^99) -> ^99 : ^99"},
       true},
      // Upper-cased first; "&" goes before the groups; runs of "^" collapse.
      {"s50&d50",
       {"S50=^ ^&D50", "D50=^ ^&^", "parenthesised (^&^)", "deleted & (^^)", "collapsed ^^ (^)",
        "(^) -> ^ : ^"},
       true},
      {"", {"parenthesised ()", "deleted & ()", "collapsed ^^ ()", "() ->  : "}, true},
  };
  for (const TraceCase& c : cases) {
    bool holds = false;
    // trace() sets holds as well as returning the lines, so the verdict is compared in a statement
    // of its own afterwards.
    EXPECT_EQ(trace(c.condition, holds), c.steps) << c.condition;
    EXPECT_EQ(holds, c.holds) << c.condition;
  }
}

// The expected values follow from the start-up user and the fixed clock: age 20 meets A20, DSL 50
// falls short of D51, and noon is 720 minutes after midnight, so Y720 is true and Y721 false.
TEST_F(TraceTest, ShowsEveryTestLetter) {
  struct LetterCase {
    std::string test;
    bool value;
  };
  // Letters without a meaning are false; "!" inverts them as any other.
  const LetterCase cases[] = {
      {"A20", true}, {"B24", true}, {"C1", false}, {"D51", false},  {"E1", false},
      {"FA", false}, {"GM", true},  {"H12", true}, {"I1", false},   {"J1", false},
      {"K1", false}, {"L1", false}, {"M1", false}, {"N1", false},   {"O1", false},
      {"P1", false}, {"Q1", false}, {"RA", false}, {"S50", true},   {"T1", false},
      {"U0", true},  {"VX", true},  {"W6", true},  {"XA", false},   {"Y720", true},
      {"Z1", false}, {"!C1", true}, {"!Z1", true}, {"!S50", false}, {"Y721", false},
  };
  for (const LetterCase& c : cases) {
    const std::string t(1, c.value ? '^' : '%');
    // A single test gives five lines. For "A20" they are "A20=^ ^", the three named steps, each
    // with "(^)", and "(^) -> ^ : ^". A leading "!" belongs to the test's text, and the truth
    // character already has it applied.
    const std::vector<std::string> expected = {
        c.test + "=" + t + " " + t, "parenthesised (" + t + ")", "deleted & (" + t + ")",
        "collapsed ^^ (" + t + ")", "(" + t + ") -> " + t + " : " + t};
    // Starting from the opposite of the expected verdict makes the check fail if trace() never
    // sets holds.
    bool holds = !c.value;
    EXPECT_EQ(trace(c.test, holds), expected) << c.test;
    EXPECT_EQ(holds, c.value) << c.test;
  }
}

/// The kinds of the steps in order: "t" a test, "p", "&", "^" the named steps, "g" a group.
std::string shape(const AccessTrace& trace) {
  // "S50|S99" gives "ttp&^g"; "(S99S50S99)|S50", with four tests and an inner group, gives
  // "ttttp&^gg".
  std::string kinds;
  for (const TraceStep& step : trace.steps()) {
    if (step.kind == TraceStep::Kind::kTest) kinds += 't';
    if (step.kind == TraceStep::Kind::kGroup) kinds += 'g';
    if (step.kind == TraceStep::Kind::kStep) {
      // Any step name other than the first two counts as "^", so a renamed or added step would not
      // show up as a letter of its own.
      kinds += step.what == "parenthesised" ? 'p' : step.what == "deleted &" ? '&' : '^';
    }
  }
  return kinds;
}

TEST_F(TraceTest, HintsSayWhatTheEvaluatorMakesOfUnbalancedParenthesesAndBlanks) {
  struct HintCase {
    std::string condition;
    std::vector<std::string> hints;
    /// A condition written as the hints say it reads: the same verdict.
    std::string readsAs;
  };
  // The blank decides the verdict: "S99 |S50" reads as S99 and S50, false for a user with SL 50,
  // where a joining "|" would have made it true.
  const std::string beside =
      "a blank beside \"|\" keeps it from joining two tests: that \"|\" reads as \"and\"";
  // A readsAs of "%" is a truth character written straight into the condition: it holds no test
  // and is false by itself. "S 60" reads as "S0", which SL 50 meets, so the 60 has no say in it.
  const HintCase cases[] = {
      {"S20&(D99",
       {"the \"(\" at position 5 is never closed: the group it opens runs to the end of the "
        "condition"},
       "S20&(D99)"},
      {"((S50|(S99",
       {"the \"(\" at position 1 and 2 more are never closed: each group they open runs to the "
        "end of the condition"},
       "((S50|(S99)))"},
      {"S50)|S99",
       {"the \")\" at position 4 has no \"(\" to close: it closes the parentheses the evaluator "
        "puts around the whole condition, so what follows it is not read as part of that group "
        "(the steps show how it is read)"},
       "S50S99"},
      {"S99 |S50", {beside}, "S99S50"},
      {"(S50 )|S99", {beside}, "S50S99"},
      {"S50| S99", {beside}, "S50S99"},
      {"S 60",
       {"a blank parts \"S\" at position 1 from \"60\": the test is \"S\" with the number 0, and "
        "\"60\" is inert"},
       "S0"},
      {"!D  99",
       {"a blank parts \"!D\" at position 1 from \"99\": the test is \"!D\" with the number 0, "
        "and \"99\" is inert"},
       "!D0"},
      {"F A", {"the test \"F \" at position 1 takes the blank after its letter as its character"},
       "%"},
      {"! S99", {"a blank parts the \"!\" at position 1 from its test: it negates nothing"}, "S99"},
      // Where a blank, a letter's character or a parenthesis reads as written: no hint.
      {"S50 D50", {}, "S50D50"},
      {"V S99", {}, "V1S99"},
      {"F(", {}, "%"},
      {"S50&(D20|D99)", {}, "S50D20"},
      {"", {}, ""},
  };
  for (const HintCase& c : cases) {
    AccessTrace observed;
    const AccessContext context{run_.caller, clock_};
    const bool holds = evaluateAccess(run_.referenceUser, 0, Text(c.condition), context, &observed);
    // The hints are worked out from the condition and its trace together, so the evaluation above
    // has to fill observed first.
    EXPECT_EQ(conditionHints(Text(c.condition), observed), c.hints) << c.condition;
    // Only the verdicts are compared; the steps of the two conditions may differ.
    EXPECT_EQ(evaluateAccess(run_.referenceUser, 0, Text(c.readsAs), context), holds)
        << c.condition << " reads as " << c.readsAs;
  }
}

TEST_F(TraceTest, AgreesWithTheEvaluatorOnRandomConditions) {
  // The alphabet mixes test letters, two of them also in lower case, with digits, operators,
  // unbalanced parentheses, blanks and the truth characters themselves.
  const std::string alphabet = "SDAFGPRUVCBHTWYXZEsd0123456789!&|()^% ";
  // The fixed seed repeats the same conditions on each run with one standard library; another
  // library's distributions may draw different ones.
  std::mt19937 random(20240615);
  // Half short conditions (often true), half up to 80 characters (mostly false).
  std::uniform_int_distribution<std::size_t> shortLength(0, 10);
  std::uniform_int_distribution<std::size_t> longLength(0, 80);
  // The upper bound is inclusive, hence the size less one.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  // Counts the conditions that hold. The bounds after the loop let 41 to 359 of the 400 through,
  // which leaves at least 41 of each verdict.
  int visible = 0;
  for (int round = 0; round < 400; ++round) {
    std::string condition;
    const std::size_t size = round % 2 == 0 ? shortLength(random) : longLength(random);
    for (std::size_t n = size; n > 0; --n)
      condition += alphabet[pick(random)];
    AccessTrace observed;
    const AccessContext context{run_.caller, clock_};
    const bool holds = evaluateAccess(run_.referenceUser, 0, Text(condition), context, &observed);
    // This one is an ASSERT because back() on an empty vector is undefined.
    ASSERT_FALSE(observed.steps().empty()) << condition;
    const TraceStep& last = observed.steps().back();
    EXPECT_EQ(last.kind, TraceStep::Kind::kGroup) << condition;
    EXPECT_EQ(last.after, observed.finalText()) << condition;
    EXPECT_EQ(observed.holds(), holds) << condition;
    // The verdict can be read off the final text: it holds exactly when no "%" is left, whatever
    // inert characters remain beside it.
    EXPECT_EQ(last.after.find('%') == std::string::npos, holds) << condition;
    EXPECT_EQ(last.after.find('('), std::string::npos) << condition;
    EXPECT_EQ(evaluateAccess(run_.referenceUser, 0, Text(condition), context), holds) << condition;
    const std::string kinds = shape(observed);
    // The index of the first character that is not "t" is also the number of tests. In "ttp&^g" it
    // is 2, so "p&^" is expected at 2 and nothing but "g" from 5 on.
    const std::size_t tests = kinds.find_first_not_of('t');
    EXPECT_EQ(kinds.substr(tests, 3), "p&^") << condition;
    EXPECT_EQ(kinds.find_first_not_of('g', tests + 3), std::string::npos) << condition;
    // At least one group is reduced even for an empty condition, since the evaluator's own
    // parentheses turn it into "()".
    EXPECT_GT(kinds.size(), tests + 3) << condition;
    visible += holds ? 1 : 0;
  }
  // Both verdicts occur, so the agreement was checked on both sides.
  EXPECT_GT(visible, 40);
  EXPECT_LT(visible, 360);
}

}  // namespace
}  // namespace veldir
