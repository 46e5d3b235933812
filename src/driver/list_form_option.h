#pragma once

#include <string>
#include <vector>

#include "listing/list_forms.h"
#include "screen/console.h"

namespace veldir {

// The options that choose the list's form: --utf8, --html and --json, written exactly so,
// anywhere after the list file (the first argument is the list file whatever it is). Each
// begins with "-", so the command line also reads it as an option of the letter "-", which
// changes nothing: a command line without them lists exactly as it always did.

/// The form a command line asks for, or why it is refused.
struct ListFormChoice {
  ListForm form = ListForm::kText;
  /// The one line for standard error when two different forms are asked for; empty otherwise.
  std::string refusal;
};

/// The exit code of a command line that asks for two forms: nothing is read or created.
inline constexpr int kTwoFormsExitCode = 2;

/// Reads the form options of arguments (the list file first). One form may be given more than
/// once; two different ones are refused.
ListFormChoice chooseListForm(const std::vector<std::string>& arguments);

/// Writes the lines of the usage screen that --help adds for the forms, an example with each.
void writeListFormHelp(Console& console);

}  // namespace veldir
