#include "driver/command_line_notes.h"

#include <optional>
#include <string_view>
#include <utility>

#include "base/short_string.h"
#include "common/held_argument.h"
#include "common/text.h"
#include "driver/command_line.h"
#include "driver/known_arguments.h"
#include "driver/list_form_option.h"

namespace veldir {

namespace {

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

/// The word of an argument for comparing it with the known words: in lower case, without the
/// leaders ("-", "/") in front and without "=" and what follows.
std::string bareWord(std::string_view argument) {
  const std::size_t start = argument.find_first_not_of("-/");
  if (start == std::string_view::npos) return {};
  argument.remove_prefix(start);
  return lowerCase(argument.substr(0, argument.find('=')));
}

/// True when a and b differ by one character put in, left out, changed, or two neighbours
/// swapped.
bool oneEditApart(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i])
    ++i;
  if (a.size() == b.size()) {
    if (a.substr(i + 1) == b.substr(i + 1)) return true;  // one changed
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);  // two swapped
  }
  return a.substr(i) == b.substr(i + 1);  // one put in
}

/// True when a typed word may well have meant a known one: the same but for letter case or
/// leaders, a start of it or it with more after it, or one slip of the keys from it. Words
/// under 3 letters match only in full.
bool mayMean(const std::string& typed, std::string_view known) {
  if (typed == known) return true;
  if (typed.size() < 3 || known.size() < 3) return false;
  return known.starts_with(typed) || typed.starts_with(known) || oneEditApart(typed, known);
}

/// How a suggestion names a known argument.
std::string suggestionOf(const KnownArgument& known) {
  switch (known.use) {
    case ArgumentUse::kAlone:
      return "veldir " + std::string(known.spelling) + " (alone)";
    case ArgumentUse::kWordValue:
      return std::string(known.spelling) + std::string(known.value);
    default:
      return std::string(known.spelling);
  }
}

/// True for a known argument that is a word, not an option letter.
bool isWord(const KnownArgument& known) {
  return known.use == ArgumentUse::kAlone || known.use == ArgumentUse::kForm ||
         known.use == ArgumentUse::kWordValue;
}

/// The known word (a form, a word with a value, an answer alone) that an argument that changes
/// nothing may have meant: one it is but for its leaders and letter case (-html, --HTML), else,
/// unless exactly is asked, one it is close to (--htm, --jsno).
std::optional<std::string> likelyMeant(std::string_view argument, bool exactly) {
  const std::string typed = bareWord(argument);
  if (typed.empty()) return std::nullopt;
  for (const bool close : {false, true}) {
    if (close && exactly) break;
    for (const KnownArgument& known : knownArguments()) {
      if (!isWord(known)) continue;
      const std::string word = bareWord(known.spelling);
      if (close ? mayMean(typed, word) : typed == word) return suggestionOf(known);
    }
  }
  return std::nullopt;
}

/// The known word an argument is (or, for a word with a value, begins with).
std::optional<KnownArgument> knownWord(std::string_view argument) {
  for (const KnownArgument& known : knownArguments()) {
    if (!isWord(known)) continue;
    if (known.use == ArgumentUse::kWordValue ? argument.starts_with(known.spelling)
                                             : argument == known.spelling) {
      return known;
    }
  }
  return std::nullopt;
}

/// True when a list file's name is one veldir would read as an option or a list form anywhere
/// else: led by "-", or an option led by "/" of a letter veldir knows ("/s30", "/?"). A full
/// path such as /srv/bbs/files.txt is none.
bool looksLikeAnArgument(const std::string& name) {
  if (!isOption(name)) return false;
  if (name[0] == '-') return true;
  return name == "/?" || knownOption(name[1]).has_value();
}

/// How the command line reads, for a list file named like an option.
std::string readingOf(const std::vector<std::string>& arguments) {
  std::string reading = "veldir: the first argument always names the list file: this command "
                        "line reads as list file " +
                        quotedArgument(arguments[0]);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::optional<KnownArgument> word = knownWord(argument);
    if (!isOption(argument)) {
      reading += ", prefile ";
    } else if (word && word->use == ArgumentUse::kForm) {
      reading += ", list form ";
    } else {
      reading += ", option ";
    }
    reading += quotedArgument(argument);
  }
  return reading;
}

/// The line for an argument after the list file, or none where it does what it looks like.
std::optional<std::string> noteOnLaterArgument(const std::string& argument) {
  if (!isOption(argument)) return std::nullopt;  // a prefile
  if (const std::optional<KnownArgument> word = knownWord(argument)) {
    if (word->use != ArgumentUse::kAlone) return std::nullopt;
    return "veldir: " + quotedArgument(argument) +
           " changes nothing after the list file: it is read only alone (veldir " + argument +
           ")";
  }
  const LineText held = heldArgument(argument);
  const std::optional<KnownArgument> option = knownOption(held.view()[1]);
  const std::string_view value = held.view().substr(2);
  if (option && option->use == ArgumentUse::kNumber && !beginsWithNumber(Text(value))) {
    const std::string sets =
        "veldir: " + quotedArgument(argument) + " sets " + std::string(option->value) + " to 0: ";
    if (value.empty()) return sets + "no number follows the letter";
    return sets + quotedArgument(value) + " is not a number";
  }
  // An option that does what it looks like gets no line; -u, -n and -r change nothing as the
  // usage screen lists them, and get one only where they are spelt as a word veldir knows
  // (-utf8).
  if (option && option->use != ArgumentUse::kListedIdle) return std::nullopt;
  const std::optional<std::string> meant = likelyMeant(argument, option.has_value());
  if (option && !meant) return std::nullopt;
  std::string line = "veldir: " + quotedArgument(argument) + " changes nothing";
  if (meant) return line + "; did you mean " + *meant + "?";
  return line + ": no option of veldir's is spelt so";
}

}  // namespace

std::vector<std::string> commandLineNotes(const std::vector<std::string>& arguments) {
  std::vector<std::string> notes;
  if (arguments.empty()) return notes;
  if (looksLikeAnArgument(arguments[0])) notes.push_back(readingOf(arguments));
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (std::optional<std::string> note = noteOnLaterArgument(arguments[i]))
      notes.push_back(std::move(*note));
  }
  // A title given to a text list, which cannot show it.
  if (std::string note = chooseListForm(arguments).note; !note.empty())
    notes.push_back(std::move(note));
  return notes;
}

}  // namespace veldir
