#include "explain/explain_arguments.h"

#include <string_view>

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

}  // namespace

ExplainArguments readExplainArguments(const std::vector<std::string>& arguments) {
  ExplainArguments read;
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
    const char letter = isOption(argument) ? optionLetter(argument) : '\0';
    if (letter != '\0' && kAppliedLetters.find(letter) != std::string_view::npos) {
      read.options.push_back(argument);
    } else if (letter != '\0' && kIgnoredLetters.find(letter) != std::string_view::npos) {
      read.ignored.push_back(argument);
    } else {
      read.request = ExplainArguments::Request::kRefused;
      read.refusedArgument = argument;
      return read;
    }
  }
  return read;
}

}  // namespace veldir
