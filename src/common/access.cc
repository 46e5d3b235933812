#include "common/access.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/access_letters.h"
#include "common/text.h"

namespace veldir {

namespace {

constexpr char kTrue = '^';
constexpr char kFalse = '%';

bool isTruth(unsigned char c) {
  return c == kTrue || c == kFalse;
}
bool isLetter(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

/// One test as it stands in the text: its characters and its first and last positions.
struct TestSpan {
  Text text;
  std::size_t first = 0;
  std::size_t last = 0;
};

/// readTest: the test whose letter stands at position i, which is not the last position.
TestSpan readTest(const Text& text, std::size_t i) {
  TestSpan test;
  test.first = i;
  // Only the one "!" right before the letter belongs to the test.
  if (i != 1 && text.at(i - 1) == '!') {
    test.text.append('!');
    test.first = i - 1;
  }
  const unsigned char letter = text.at(i);
  test.text.append(static_cast<char>(letter));
  test.last = i;
  if (takesOneCharacter(letter)) {
    test.text.append(static_cast<char>(text.at(i + 1)));
    test.last = i + 1;
  } else {
    while (test.last < text.length() && isDigit(text.at(test.last + 1))) {
      ++test.last;
      test.text.append(static_cast<char>(text.at(test.last)));
    }
  }
  return test;
}

/// While pattern occurs, deletes the character at offset (0-based) in its first occurrence.
void deleteWhileFound(Text& text, std::string_view pattern, std::size_t offset) {
  for (std::size_t k = text.find(pattern); k != 0; k = text.find(pattern)) {
    text.erase(k + offset, 1);
  }
}

/// Replaces each test, left to right and each once, by its truth character. A letter in the
/// last position is never read and stays as an inert character.
void replaceTests(Text& text, const UserRecord& user, std::int16_t userNumber,
                  const AccessContext& context, AccessObserver* observer) {
  std::size_t i = 0;
  while (i < text.length()) {
    ++i;
    if (!isLetter(text.at(i)) || i == text.length()) continue;
    const TestSpan test = readTest(text, i);
    const bool value = evaluateTest(test.text.view(), user, userNumber, context);
    text.erase(test.first, test.last - test.first + 1);
    text.insert(test.first, value ? kTrue : kFalse);
    i = test.first;
    if (observer) observer->testReplaced(test.text.view(), value, text);
  }
}

/// Reduces the groups innermost first until no "(" is left.
///
/// The scan of a pass stops at the first ")". When it passes no "(" (a surplus ")" stands
/// before every "("), the group start p stays where the last pass put it. That cannot stall:
/// every pass leaves positions 1 to p - 1 as they were, and the scan that set or kept p found
/// no ")" there, so the next stop q is never before p. With q >= p a pass deletes q - p + 1
/// characters (or up to the end) and puts back at most q - p - 1, so the text shrinks at every
/// pass. The first pass always sets p: the text starts with the "(" put around it.
void reduceGroups(Text& text, AccessObserver* observer) {
  std::size_t p = 0;
  while (text.find("(") != 0) {
    std::size_t q = 1;
    while (q <= text.length() && text.at(q) != ')') {
      if (text.at(q) == '(') p = q;
      ++q;
    }
    const Text inside = q > p + 1 ? reduceGroup(text.substr(p + 1, q - p - 1)) : Text();
    // The group as it stood is copied only for an observer.
    std::optional<Text> group;
    if (observer) group = q >= p ? text.substr(p, q - p + 1) : Text();
    if (q >= p) text.erase(p, q - p + 1);
    text.insert(p, inside.view());
    if (observer) observer->groupReduced(*group, inside, text);
  }
}

}  // namespace

std::vector<ConditionTest> conditionTests(const Text& condition) {
  // The loop of replaceTests, each test put as one character as there, so that every test is
  // read at the very position the evaluator reads it; shrunk counts what the replacements took
  // out before the current position.
  std::vector<ConditionTest> tests;
  Text text = upperCaseText(condition);
  std::size_t shrunk = 0;
  std::size_t i = 0;
  while (i < text.length()) {
    ++i;
    if (!isLetter(text.at(i)) || i == text.length()) continue;
    const TestSpan test = readTest(text, i);
    tests.push_back({test.text.str(), test.first + shrunk, test.last + shrunk});
    shrunk += test.last - test.first;
    text.erase(test.first, test.last - test.first + 1);
    text.insert(test.first, kTrue);
    i = test.first;
  }
  return tests;
}

Text reduceGroup(const Text& inside) {
  Text g = inside;
  // Or: "|" joins the single characters beside it when both are truth characters; otherwise it
  // goes and its neighbours stand side by side, which is "and".
  for (std::size_t k = g.find("|"); k != 0; k = g.find("|")) {
    const unsigned char before = g.at(k - 1);  // 0, an inert byte, outside the text
    const unsigned char after = g.at(k + 1);
    if (isTruth(before) && isTruth(after)) {
      const char joined = before == kTrue || after == kTrue ? kTrue : kFalse;
      g.erase(k - 1, 3);
      g.insert(k - 1, joined);
    } else {
      g.erase(k, 1);
    }
  }
  // And: four passes, each once and in this order, so "%^%" ends as "%%".
  deleteWhileFound(g, "%%", 0);
  deleteWhileFound(g, "^^", 0);
  deleteWhileFound(g, "%^", 1);
  deleteWhileFound(g, "^%", 0);
  return g;
}

bool evaluateAccess(const UserRecord& user, std::int16_t userNumber, const Text& condition,
                    const AccessContext& context, AccessObserver* observer) {
  Text text = upperCaseText(condition);
  replaceTests(text, user, userNumber, context, observer);

  Text wrapped("(");
  wrapped.append(text.view());
  wrapped.append(')');
  text = wrapped;
  if (observer) observer->stepDone("parenthesised", text);

  deleteWhileFound(text, "&", 0);
  if (observer) observer->stepDone("deleted &", text);

  deleteWhileFound(text, "^^", 0);
  if (observer) observer->stepDone("collapsed ^^", text);

  reduceGroups(text, observer);

  const bool holds = text.find("%") == 0;
  if (observer) observer->verdict(text, holds);
  return holds;
}

}  // namespace veldir
