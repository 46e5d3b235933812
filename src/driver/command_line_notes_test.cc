#include "driver/command_line_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldir {
namespace {

const std::string kReads =
    "veldir: the first argument always names the list file: this command line reads as list "
    "file ";

TEST(CommandLineNotes, NameOnlyTheSlips) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {{}, {}},
      {{"FILES.TXT"}, {}},
      // A list file that veldir would read as an option or a form anywhere else.
      {{"/s30"}, {kReads + "\"/s30\""}},
      {{"/?", "x"}, {kReads + "\"/?\", prefile \"x\""}},
      {{"--version", "--json"}, {kReads + "\"--version\", list form \"--json\""}},
      // Names that are names: a full path, "-" alone, a "/" name of no known letter.
      {{"/srv/bbs/files.txt"}, {}},
      {{"-"}, {}},
      {{"/files.txt"}, {}},
      // Prefiles are never named: full paths, "-" and "/" alone, any word.
      {{"L.TXT", "/srv/bbs/header.txt", "-", "/", "html"}, {}},
      {{"L.TXT", "/?"},
       {"veldir: \"/?\" changes nothing after the list file: it is read only alone (veldir /?)"}},
      {{"L.TXT", "--Version"},
       {"veldir: \"--Version\" changes nothing; did you mean veldir --version (alone)?"}},
      {{"L.TXT", "-hepl"},
       {"veldir: \"-hepl\" changes nothing; did you mean veldir --help (alone)?"}},
      {{"L.TXT", "--utf-8", "--html5", "--JSON"},
       {"veldir: \"--utf-8\" changes nothing; did you mean --utf8?",
        "veldir: \"--html5\" changes nothing; did you mean --html?",
        "veldir: \"--JSON\" changes nothing; did you mean --json?"}},
      // Too short to guess at.
      {{"L.TXT", "--ht", "-h"},
       {"veldir: \"--ht\" changes nothing: no option of veldir's is spelt so",
        "veldir: \"-h\" changes nothing: no option of veldir's is spelt so"}},
      // -u, -n and -r change nothing as listed; spelt as a known word they are named.
      {{"L.TXT", "-u5", "-N", "/r", "-uhtml", "-ujson"}, {}},
      {{"L.TXT", "-UTF8"}, {"veldir: \"-UTF8\" changes nothing; did you mean --utf8?"}},
      // Number options: a value with a number, 0 or a sign or "$" included, says nothing.
      {{"L.TXT", "-s0", "-s-1", "-s$1F", "-d+5", "-o 30", "-s12ab"}, {}},
      {{"L.TXT", "/s", "-S$", "-o-"},
       {"veldir: \"/s\" sets SL to 0: no number follows the letter",
        "veldir: \"-S$\" sets SL to 0: \"$\" is not a number",
        "veldir: \"-o-\" sets the age to 0: \"-\" is not a number"}},
      // Options that act on any value are never named (-a, -v).
      {{"L.TXT", "-aabz", "-verbose"}, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments)
      shown += argument + " ";
    EXPECT_EQ(commandLineNotes(c.arguments), c.notes) << shown;
  }
}

TEST(CommandLineNotes, ShowAnArgumentAsHeld) {
  const std::string longValue = "-s" + std::string(300, 'x');
  const std::vector<std::string> notes = commandLineNotes({"L.TXT", longValue});
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "veldir: \"" + longValue.substr(0, 255) + "\" sets SL to 0: \"" +
                          std::string(253, 'x') + "\" is not a number");
}

}  // namespace
}  // namespace veldir
