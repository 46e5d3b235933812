/*
 * Walks the command line once for the form options and --title=, and gathers the form, the title,
 * a refusal or a note in one ListFormChoice. The option spellings and the form each stands for
 * come from knownArguments(). Nothing is printed during the scan; the caller decides when a
 * refusal or note appears.
 */
#include "driver/list_form_option.h"

#include <optional>
#include <string_view>

#include "base/short_string.h"
#include "common/held_argument.h"
#include "driver/known_arguments.h"
#include "listing/markup_text.h"

namespace veldir {

namespace {

constexpr std::string_view kTitleOption = "--title=";

constexpr std::string_view kHelpLines[] = {
    "",
    "       List forms (at most one, after the list file):",
    "         --utf8        = the list in UTF-8     VELDIR FILES.TXT --utf8",
    "         --html        = a web page            VELDIR FILES.HTM --html",
    "         --json        = a JSON document       VELDIR FILES.JSN --json",
    "         --title=TEXT  = the title of the page and of the document (UTF-8)",
};

/// The title an argument that begins with --title= gives: read, as any argument, from its first
/// 255 characters.
std::optional<std::string> titleOf(const std::string& argument) {
  const LineText held = heldArgument(argument);
  // The prefix takes 8 of the held characters, so at most 247 of 255 are left; the caller has
  // already matched it.
  const std::string_view text = held.view().substr(kTitleOption.size());
  if (text.empty()) return std::nullopt;
  // The flag tells that the argument was cut: for 300 characters, 255 < 300 gives true.
  return givenText(text, held.view().size() < argument.size());
}

}  // namespace

ListFormChoice chooseListForm(const std::vector<std::string>& arguments) {
  ListFormChoice choice;
  std::optional<std::string_view> chosen;
  bool titled = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i].starts_with(kTitleOption)) {
      // Overwrites an earlier title, so "--title=A --title=" ends with none.
      choice.title = titleOf(arguments[i]);
      titled = true;
    }
    for (const KnownArgument& known : knownArguments()) {
      if (known.use != ArgumentUse::kForm || arguments[i] != known.spelling) continue;
      const std::string_view option = known.spelling;
      // Repeating --html passes; --html then --json is refused, leaving later arguments unread.
      if (chosen && *chosen != option) {
        choice.refusal = "veldir: give at most one of --utf8, --html and --json (here " +
                         std::string(*chosen) + " and " + std::string(option) + ")";
        return choice;
      }
      chosen = option;
      choice.form = known.form;
    }
  }
  // Tested after the loop because the form may follow the title.
  if (titled && (choice.form == ListForm::kText || choice.form == ListForm::kUtf8)) {
    choice.note =
        "veldir: --title changes nothing in a text list; it titles the page of --html "
        "and the document of --json";
  }
  return choice;
}

void writeListFormHelp(Console& console) {
  for (std::string_view line : kHelpLines)
    console.writeLine(line);
}

}  // namespace veldir
