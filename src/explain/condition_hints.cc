#include "explain/condition_hints.h"

#include <cstddef>
#include <string_view>

#include "common/access.h"
#include "common/access_letters.h"
#include "common/text.h"

namespace veldir {

namespace {

std::string quoted(std::string_view text) {
  // Put together by appends into one string: GCC 12 at -O3 warns of an overlap (-Wrestrict)
  // in the inlined insert that "\"" + std::string(...) makes, where the two cannot overlap.
  std::string quotedText;
  quotedText.reserve(text.size() + 2);
  quotedText += '"';
  quotedText += text;
  quotedText += '"';
  return quotedText;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

/// The hints on the parentheses: the first ")" with no "(" to close, or, where every ")" has
/// its "(", the "(" never closed. Parentheses taken as a letter's character are none.
void addParenthesisHints(const std::string& text, const std::vector<ConditionTest>& tests,
                         std::vector<std::string>& hints) {
  std::vector<bool> inTest(text.size() + 1, false);
  for (const ConditionTest& test : tests) {
    for (std::size_t at = test.first; at <= test.last; ++at)
      inTest[at] = true;
  }
  std::vector<std::size_t> open;
  for (std::size_t at = 1; at <= text.size(); ++at) {
    if (inTest[at]) continue;
    if (text[at - 1] == '(') open.push_back(at);
    if (text[at - 1] != ')') continue;
    if (open.empty()) {
      // The evaluator's own "(" around the whole condition is what it closes; what follows
      // is read outside that group, pass by pass, as the steps show.
      hints.push_back("the \")\" at position " + std::to_string(at) +
                      " has no \"(\" to close: it closes the parentheses the evaluator puts "
                      "around the whole condition, so what follows it is not read as part of "
                      "that group (the steps show how it is read)");
      return;
    }
    open.pop_back();
  }
  if (open.empty()) return;
  std::string where = "the \"(\" at position " + std::to_string(open.front());
  if (open.size() > 1) where += " and " + std::to_string(open.size() - 1) + " more";
  hints.push_back(where + (open.size() > 1 ? " are" : " is") + " never closed: " +
                  (open.size() > 1 ? "each group they open runs" : "the group it opens runs") +
                  " to the end of the condition");
}

/// The hints on blanks that part a test from what its writer gave it.
void addTestBlankHints(const std::string& text, const std::vector<ConditionTest>& tests,
                       std::vector<std::string>& hints) {
  for (const ConditionTest& test : tests) {
    const std::size_t letterAt = test.text.front() == '!' ? 1 : 0;
    const char letter = test.text[letterAt];
    const std::string_view argument = std::string_view(test.text).substr(letterAt + 1);
    if (takesOneCharacter(static_cast<unsigned char>(letter))) {
      // V ignores its character: a blank there changes nothing.
      if (argument == " " && letter != 'V') {
        hints.push_back("the test " + quoted(test.text) + " at position " +
                        std::to_string(test.first) +
                        " takes the blank after its letter as its character");
      }
      continue;
    }
    if (!argument.empty()) continue;
    // A letter with no digit: is a number written after blanks?
    std::size_t next = test.last;  // 0-based index of the character after the test
    while (next < text.size() && text[next] == ' ')
      ++next;
    if (next == test.last || next >= text.size() || !isDigit(text[next])) continue;
    std::size_t end = next;
    while (end < text.size() && isDigit(text[end]))
      ++end;
    hints.push_back("a blank parts " + quoted(test.text) + " at position " +
                    std::to_string(test.first) + " from " + quoted(text.substr(next, end - next)) +
                    ": the test is " + quoted(test.text) + " with the number 0, and " +
                    quoted(text.substr(next, end - next)) + " is inert");
  }
  // A "!" that is not a test's own, parted from a letter by blanks, negates nothing.
  std::vector<bool> testStart(text.size() + 1, false);
  for (const ConditionTest& test : tests)
    testStart[test.first] = true;
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at - 1] != '!' || testStart[at] || text[at] != ' ') continue;
    std::size_t next = at;
    while (next < text.size() && text[next] == ' ')
      ++next;
    if (next < text.size() && testStart[next + 1] && text[next] != '!') {
      hints.push_back("a blank parts the \"!\" at position " + std::to_string(at) +
                      " from its test: it negates nothing");
    }
  }
}

/// The hint on a "|" beside a blank in a group as the evaluator reduced it: it joins nothing.
void addOrBlankHint(const AccessTrace& trace, std::vector<std::string>& hints) {
  for (const TraceStep& step : trace.steps()) {
    if (step.kind != TraceStep::Kind::kGroup || step.what.empty()) continue;
    // The inside: the group without its first character ("(", or the start a pass kept) and
    // its closing ")" where it has one (none where the group ran to the end of the text).
    const std::string& group = step.what;
    const std::size_t length = group.size() - 1 - (group.back() == ')' ? 1 : 0);
    const std::string inside = group.substr(1, length);
    for (std::size_t k = inside.find('|'); k != std::string::npos; k = inside.find('|', k + 1)) {
      const bool blankBefore = k > 0 && inside[k - 1] == ' ';
      const bool blankAfter = k + 1 < inside.size() && inside[k + 1] == ' ';
      if (blankBefore || blankAfter) {
        hints.push_back(
            "a blank beside \"|\" keeps it from joining two tests: that \"|\" reads as \"and\"");
        return;
      }
    }
  }
}

}  // namespace

std::vector<std::string> conditionHints(const Text& condition, const AccessTrace& trace) {
  std::vector<std::string> hints;
  const std::string text = upperCaseText(condition).str();
  const std::vector<ConditionTest> tests = conditionTests(condition);
  addParenthesisHints(text, tests, hints);
  addTestBlankHints(text, tests, hints);
  addOrBlankHint(trace, hints);
  return hints;
}

}  // namespace veldir
