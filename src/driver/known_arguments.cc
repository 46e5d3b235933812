/*
 * Keeps the table of the arguments veldir knows and looks up an option letter in it. The table is
 * constant data that lives as long as the program, so the span knownArguments() gives out stays
 * valid.
 */
#include "driver/known_arguments.h"

#include <array>

namespace veldir {

namespace {

// The array takes its type and size from its entries, so each one must be written out as a
// KnownArgument.
constexpr std::array kKnownArguments = {
    KnownArgument{"--help", ArgumentUse::kAlone},
    KnownArgument{"/?", ArgumentUse::kAlone},
    KnownArgument{"--version", ArgumentUse::kAlone},
    KnownArgument{"--utf8", ArgumentUse::kForm, {}, ListForm::kUtf8},
    KnownArgument{"--html", ArgumentUse::kForm, {}, ListForm::kHtml},
    KnownArgument{"--json", ArgumentUse::kForm, {}, ListForm::kJson},
    KnownArgument{"--title=", ArgumentUse::kWordValue, "TEXT"},
    KnownArgument{"--history=", ArgumentUse::kWordValue, "FILE"},
    KnownArgument{"--new=", ArgumentUse::kWordValue, "DAYS"},
    KnownArgument{"-a", ArgumentUse::kFlags, "AR flags"},
    KnownArgument{"-d", ArgumentUse::kNumber, "DSL"},
    KnownArgument{"-o", ArgumentUse::kNumber, "the age"},
    KnownArgument{"-s", ArgumentUse::kNumber, "SL"},
    KnownArgument{"-v", ArgumentUse::kSwitch},
    KnownArgument{"-u", ArgumentUse::kListedIdle},
    KnownArgument{"-n", ArgumentUse::kListedIdle},
    KnownArgument{"-r", ArgumentUse::kListedIdle},
};

bool isOptionLetter(const KnownArgument& known) {
  switch (known.use) {
    case ArgumentUse::kNumber:
    case ArgumentUse::kFlags:
    case ArgumentUse::kSwitch:
    case ArgumentUse::kListedIdle:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::span<const KnownArgument> knownArguments() {
  return kKnownArguments;
}

std::optional<KnownArgument> knownOption(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  for (const KnownArgument& known : kKnownArguments) {
    // The use is tested before the letter: the second character of "--help" is "-", so without
    // that test the letter "-" would find --help instead of nothing.
    if (isOptionLetter(known) && known.spelling[1] == letter) return known;
  }
  return std::nullopt;
}

}  // namespace veldir
