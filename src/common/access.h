#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_string.h"
#include "common/caller_state.h"
#include "common/user_record.h"
#include "platform/clock.h"

namespace veldir {

/// Watches the evaluator's steps, for tools that explain a verdict. Costs nothing when absent.
class AccessObserver {
 public:
  virtual ~AccessObserver() = default;
  /// A test was read and replaced: its text, its truth value, the whole text after the swap.
  virtual void testReplaced(std::string_view test, bool value, const Text& after) = 0;
  /// A named step rewrote the text ("parenthesised", "deleted &", "collapsed ^^", "group").
  virtual void stepDone(std::string_view step, const Text& after) = 0;
  /// A group was reduced: the characters taken out (its parentheses and inside, as they stood),
  /// what was put in their place, and the whole text after. Unless overridden, reported as the
  /// step "group".
  virtual void groupReduced(const Text& group, const Text& reduced, const Text& after) {
    static_cast<void>(group);
    static_cast<void>(reduced);
    stepDone("group", after);
  }
  /// The final text and the verdict.
  virtual void verdict(const Text& finalText, bool holds) = 0;
};

/// Everything besides the user and the condition that a verdict depends on.
struct AccessContext {
  const CallerState& caller;
  const Clock& clock;
};

/// True when the access condition holds for the user with the given user number: each test is
/// replaced by "^" or "%", the groups are reduced innermost first, and the condition holds when
/// no "%" is left. Never fails; the empty text holds.
bool evaluateAccess(const UserRecord& user, std::int16_t userNumber, const Text& condition,
                    const AccessContext& context, AccessObserver* observer = nullptr);

/// One test of a condition as evaluateAccess reads it: its text (upper-cased, a "!" that
/// belongs to it included) and its first and last positions in the condition, from 1.
struct ConditionTest {
  std::string text;
  std::size_t first = 0;
  std::size_t last = 0;
  friend bool operator==(const ConditionTest&, const ConditionTest&) = default;
};

/// The tests evaluateAccess reads in a condition, left to right, where they stand in it; every
/// other character is an operator, a parenthesis or inert. For tools that explain a condition.
std::vector<ConditionTest> conditionTests(const Text& condition);

/// One step of the evaluation, exposed for tests: rewrites the inside of one group, first each
/// "|" (joining two truth characters, else deleted), then the four "and" passes, each repeated
/// until its pattern is gone: "%%", "^^", "%^", "^%".
Text reduceGroup(const Text& inside);

/// The age the "A" test compares: the age the user was given, else the age from the birth date.
std::int16_t userAge(const UserRecord& user, const Clock& clock);

}  // namespace veldir
