#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "listing/list_forms.h"

namespace veldir {

/// How veldir reads an argument it knows.
enum class ArgumentUse {
  kAlone,        ///< answered only as the whole command line: --help, --version, /?
  kForm,         ///< a word after the list file, written exactly so, that chooses the list's form
  kWordValue,    ///< a word after the list file up to its "=", then a value (--name=VALUE)
  kNumber,       ///< an option letter whose value is read as a number (-s30)
  kFlags,        ///< an option letter whose value holds AR flags (-aB)
  kSwitch,       ///< an option letter whose value is not read (-v)
  kListedIdle,   ///< an option letter the usage screen lists that changes nothing (-u, -n, -r)
};

/// One argument veldir takes.
struct KnownArgument {
  /// As typed: "--html", "--help"; a word with a value up to and with its "=" ("--name=");
  /// an option as "-" and its letter, in lower case ("-s"; "/s" and "-S" are the same option).
  std::string_view spelling;
  ArgumentUse use;
  /// What a number sets ("SL"), or the value a word takes ("TEXT").
  std::string_view value = {};
  /// The form a kForm word chooses.
  ListForm form = ListForm::kText;
};

/// Every argument veldir takes, in one table: the notes on a command line (command_line_notes.h)
/// and the choice of the list's form read it, so an argument added to veldir is one line here.
std::span<const KnownArgument> knownArguments();

/// The known option of a letter (either case), or none for a letter that changes nothing
/// unlisted.
std::optional<KnownArgument> knownOption(char letter);

}  // namespace veldir
