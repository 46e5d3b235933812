#include "explain/explain_arguments.h"

#include <string_view>
#include <utility>

#include "driver/command_line.h"

namespace veldir {

namespace {

/// The letters of the options veldir applies, and of those its usage screen lists but that
/// change nothing.
constexpr std::string_view kAppliedLetters = "adosv";
constexpr std::string_view kIgnoredLetters = "unr";

/// The option letter as veldir reads it: the second character, upper-case ASCII folded.
char optionLetter(const std::string& option) {
  const char letter = option[1];
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

/// Sorts one of veldir's arguments into read: an option applied or ignored, a prefile of
/// veldir's command line, or, where it is no argument that form takes, refused. False once
/// refused.
bool take(const std::string& argument, ExplainArguments& read) {
  const bool wholeCommandLine = read.commandLine.has_value();
  if (!isOption(argument)) {
    if (!wholeCommandLine) {
      read.request = ExplainArguments::Request::kRefused;
      read.refusedArgument = argument;
      return false;
    }
    read.commandLine->later.push_back(argument);
    return true;
  }
  if (wholeCommandLine) read.commandLine->later.push_back(argument);
  // veldir's list forms (--json is this program's own, wherever it stands), the page's title
  // and the history options: not ignored.
  if (wholeCommandLine &&
      (argument == "--utf8" || argument == "--html" || argument.starts_with("--title=") ||
       argument.starts_with("--history=") || argument.starts_with("--new="))) {
    return true;
  }
  const char letter = optionLetter(argument);
  if (kAppliedLetters.find(letter) != std::string_view::npos) {
    read.options.push_back(argument);
  } else if (wholeCommandLine || kIgnoredLetters.find(letter) != std::string_view::npos) {
    read.ignored.push_back(argument);
  } else {
    read.request = ExplainArguments::Request::kRefused;
    read.refusedArgument = argument;
    return false;
  }
  return true;
}

}  // namespace

ExplainArguments readExplainArguments(const std::vector<std::string>& arguments) {
  ExplainArguments read;
  bool first = true;
  for (const std::string& argument : arguments) {
    if (argument == "--json") {
      read.json = true;
      continue;
    }
    if (argument == "--help") {
      read.request = ExplainArguments::Request::kHelp;
      return read;
    }
    if (argument == "--version") {
      read.request = ExplainArguments::Request::kVersion;
      return read;
    }
    // The first of veldir's arguments: the list file, as veldir takes it, unless an option.
    if (std::exchange(first, false) && !isOption(argument)) {
      read.commandLine = VeldirCommandLine{argument, {}};
      continue;
    }
    if (!take(argument, read)) return read;
  }
  return read;
}

}  // namespace veldir
