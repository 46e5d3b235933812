#pragma once

#include <optional>
#include <string>
#include <vector>

#include "listing/list_forms.h"
#include "screen/console.h"

namespace veldir {

// The options that choose the list's form: --utf8, --html and --json, written exactly so,
// anywhere after the list file (the first argument is the list file whatever it is). Each
// begins with "-", so the command line also reads it as an option of the letter "-", which
// changes nothing: a command line without them lists exactly as it always did.
// So does --title=TEXT, one argument, which titles the page and the JSON document (and changes
// nothing in a text list).

/// The form a command line asks for, or why it is refused.
struct ListFormChoice {
  ListForm form = ListForm::kText;
  /// The one line for standard error when two different forms are asked for; empty otherwise.
  std::string refusal;
  /// The text of the last --title= given, as the page and the document show it (givenText of
  /// the argument's first 255 characters, less "--title="); none without one, or with one
  /// that gives no text.
  std::optional<std::string> title;
  /// The line for standard error when a title is given to a text list, which cannot show it;
  /// empty otherwise.
  std::string note;
};

/// The exit code of a command line that asks for two forms: nothing is read or created.
inline constexpr int kTwoFormsExitCode = 2;

/// Reads the form options of arguments (the list file first). One form may be given more than
/// once; two different ones are refused.
ListFormChoice chooseListForm(const std::vector<std::string>& arguments);

/// Writes the lines of the usage screen that --help adds for the forms, an example with each.
void writeListFormHelp(Console& console);

}  // namespace veldir
