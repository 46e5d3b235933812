#include "driver/list_form_option.h"

#include <optional>
#include <string_view>

#include "driver/known_arguments.h"

namespace veldir {

namespace {

constexpr std::string_view kHelpLines[] = {
    "",
    "       List forms (at most one, after the list file):",
    "         --utf8        = the list in UTF-8     VELDIR FILES.TXT --utf8",
    "         --html        = a web page            VELDIR FILES.HTM --html",
    "         --json        = a JSON document       VELDIR FILES.JSN --json",
};

}  // namespace

ListFormChoice chooseListForm(const std::vector<std::string>& arguments) {
  ListFormChoice choice;
  std::optional<std::string_view> chosen;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    for (const KnownArgument& known : knownArguments()) {
      if (known.use != ArgumentUse::kForm || arguments[i] != known.spelling) continue;
      const std::string_view option = known.spelling;
      if (chosen && *chosen != option) {
        choice.refusal = "veldir: give at most one of --utf8, --html and --json (here " +
                         std::string(*chosen) + " and " + std::string(option) + ")";
        return choice;
      }
      chosen = option;
      choice.form = known.form;
    }
  }
  return choice;
}

void writeListFormHelp(Console& console) {
  for (std::string_view line : kHelpLines)
    console.writeLine(line);
}

}  // namespace veldir
