#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/access.h"

namespace veldir {

/// One rewriting of an access condition, as the evaluator reported it. Texts are the stored
/// bytes, unchanged.
struct TraceStep {
  enum class Kind {
    kTest,   ///< a test was replaced by its truth character
    kStep,   ///< a named step: "parenthesised", "deleted &", "collapsed ^^"
    kGroup,  ///< a group was reduced
  };
  Kind kind = Kind::kStep;
  /// The test's text, the step's name, or the group as it stood (its parentheses included).
  std::string what;
  /// kTest: the test's truth value.
  bool value = false;
  /// kGroup: what the group was reduced to.
  std::string reduced;
  /// The whole text after the step.
  std::string after;

  friend bool operator==(const TraceStep&, const TraceStep&) = default;
};

/// The steps of one evaluation and its verdict: an AccessObserver that keeps what it is told.
class AccessTrace : public AccessObserver {
 public:
  void testReplaced(std::string_view test, bool value, const Text& after) override;
  void stepDone(std::string_view step, const Text& after) override;
  void groupReduced(const Text& group, const Text& reduced, const Text& after) override;
  void verdict(const Text& finalText, bool holds) override;

  const std::vector<TraceStep>& steps() const { return steps_; }
  /// The text the verdict was read from.
  const std::string& finalText() const { return finalText_; }
  /// The verdict the evaluator reported (what evaluateAccess returned).
  bool holds() const { return holds_; }

 private:
  std::vector<TraceStep> steps_;
  std::string finalText_;
  bool holds_ = false;
};

}  // namespace veldir
