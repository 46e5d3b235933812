/*
 * Records an access evaluation as it is reported: the first three callbacks append to steps_ in
 * call order, and verdict stores the outcome.
 */
#include "explain/access_trace.h"

namespace veldir {

void AccessTrace::testReplaced(std::string_view test, bool value, const Text& after) {
  steps_.push_back({TraceStep::Kind::kTest, std::string(test), value, {}, after.str()});
}

void AccessTrace::stepDone(std::string_view step, const Text& after) {
  steps_.push_back({TraceStep::Kind::kStep, std::string(step), false, {}, after.str()});
}

void AccessTrace::groupReduced(const Text& group, const Text& reduced, const Text& after) {
  steps_.push_back({TraceStep::Kind::kGroup, group.str(), false, reduced.str(), after.str()});
}

// Replaces the previous verdict, whereas steps_ keeps growing if the object is reused.
void AccessTrace::verdict(const Text& finalText, bool holds) {
  finalText_ = finalText.str();
  holds_ = holds;
}

}  // namespace veldir
