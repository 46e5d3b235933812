// The list's other forms, --utf8, --html and --json, on whole runs of the program in-process: each
// must show exactly the text list that the same run without the option writes (same bases, same
// entries, same order, each board byte as its glyph), read back by a strict parser of its format,
// whatever bytes the board holds; with the same screen, the same standard error and the same exit
// code. Also the page's contents and colours, what a page shows of a board that changes between the
// two passes, and the command line that asks for two forms.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/html_document.h"
#include "support/in_process_run.h"
#include "support/json_value.h"
#include "support/list_form_text.h"
#include "support/list_schema_check.h"
#include "support/memory_board.h"
#include "support/program_process.h"
#include "support/scratch_directory.h"

namespace veldir {
namespace {

using testing::HtmlNode;
using testing::InProcessRun;
using testing::JsonValue;
using testing::MemoryBoard;

const std::vector<std::string> kForms = {"--utf8", "--html", "--json"};

/// What one run left: its exit code, its screen as a pipe receives it, its standard error and
/// the list file (none when there is none).
struct Outcome {
  int exitCode = 0;
  std::string transcript;
  std::string errors;
  std::optional<std::string> list;
};

/// Runs veldir on the board with the arguments (the list file first), after writing the extra
/// files beside it. No file of the board but the list is written (but those that the test
/// itself changes during the run, named in changing).
Outcome runOn(MemoryBoard& board, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& extraFiles = {},
              const std::set<std::string>& changing = {}) {
  std::set<std::string> changed = changing;
  for (const auto& [name, bytes] : extraFiles) {
    board.writeFile(name, bytes);
    changed.insert(name);
  }
  InProcessRun run;
  Outcome outcome{run.run(arguments, board), run.transcript(), run.errors(),
                  board.readFile(arguments[0])};
  EXPECT_EQ(board.changedFiles(arguments[0]),
            std::vector<std::string>(changed.begin(), changed.end()))
      << "a data file was written";
  return outcome;
}

Outcome runBoard(const std::string& description, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& extraFiles = {}) {
  MemoryBoard board(description);
  return runOn(board, arguments, extraFiles);
}

std::vector<std::string> with(std::vector<std::string> arguments, const std::string& more) {
  arguments.push_back(more);
  return arguments;
}

/// Runs the board without a form and with each, and checks that every form's run ends as the
/// text run does and its list shows the text list. Returns the lists by form ("" the text).
std::map<std::string, std::string> checkEveryForm(
    const std::string& description, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& extraFiles = {}) {
  std::map<std::string, std::string> lists;
  const Outcome text = runBoard(description, arguments, extraFiles);
  EXPECT_EQ(text.exitCode, 0) << text.transcript;
  if (!text.list) {
    ADD_FAILURE() << "no list file";
    return lists;
  }
  lists[""] = *text.list;
  for (const std::string& form : kForms) {
    const Outcome formed = runBoard(description, with(arguments, form), extraFiles);
    EXPECT_EQ(formed.exitCode, text.exitCode) << form;
    EXPECT_EQ(formed.transcript, text.transcript) << form;
    EXPECT_EQ(formed.errors, text.errors) << form;
    if (!formed.list) {
      ADD_FAILURE() << form << ": no list file";
      continue;
    }
    EXPECT_EQ(testing::listFormMismatch(form, *formed.list, *text.list), "");
    lists[form] = *formed.list;
  }
  if (lists.contains("--json")) testing::expectFollowListSchema({lists.at("--json")});
  return lists;
}

std::string demoBoard() {
  std::ifstream file(std::string(VELDIR_SOURCE_DIR) + "/tools/demo_board.txt", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/// The demo board in the length-and-points form.
std::string demoBoardWithPoints() {
  std::string board = demoBoard();
  const std::string bytesForm = "size=1 points=0";
  board.replace(board.find(bytesForm), bytesForm.size(), "size=1 points=1");
  return board;
}

/// The demo's header prefile, with an empty line and a line fed by a line feed alone.
const std::map<std::string, std::string> kHeader = {
    {"header.txt", "  T H E   C O P P E R   L A N T E R N\r\n\r\n  <b>Rules</b> & fees\nend\r\n"}};

TEST(ListForms, TheDemoBoardShowsItsTextListInEveryForm) {
  const struct {
    const char* name;
    std::string board;
    std::vector<std::string> arguments;
  } cases[] = {
      {"plain", demoBoard(), {"FILES.TXT"}},
      {"with a prefile", demoBoard(), {"FILES.TXT", "header.txt"}},
      {"extended left out", demoBoard(), {"FILES.TXT", "header.txt", "-v"}},
      {"every base visible", demoBoard(), {"FILES.TXT", "-s99", "-a!", "-o40"}},
      {"length and points", demoBoardWithPoints(), {"FILES.TXT", "header.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lists = checkEveryForm(c.board, c.arguments, kHeader);
    ASSERT_EQ(lists.size(), 4u);
    // Not an empty list shown as an empty one: the demo lists its files.
    EXPECT_NE(lists.at("").find("VCOMM24 .ARC"), std::string::npos);
  }
}

/// A board description's string holding exactly these bytes.
std::string quoted(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += "\\x";
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text + "\"";
}

std::string allBytesFrom(int first, int last) {
  std::string bytes;
  for (int b = first; b <= last; ++b)
    bytes += static_cast<char>(b);
  return bytes;
}

/// A board that holds the bytes in a base's name, an entry's file name, description and
/// extended line, each cut to its field, with a plain base after it.
std::string hostileBoard(const std::string& bytes) {
  const auto cut = [&](std::size_t n) { return quoted(std::string_view(bytes).substr(0, n)); };
  return "status path=\"data/\" size=1\n"
         "base " +
         cut(40) + " file=\"HOSTILE\" noratio\n  entry " + cut(12) + " " + cut(60) +
         " blocks=9\n  extended " + cut(50) + " \"plain\"\n  entry \"B.ZIP\" " + cut(60) +
         " verbose=0\n"
         "base \"Plain\" file=\"PLAIN\"\n  entry \"SAFE.ZIP\" \"safe\"\n";
}

TEST(ListForms, HostileBytesGiveAWellFormedPageAndValidJson) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"markup", "<script>alert(\"x\")</script><b>&</b>"},
      {"references", "&amp; &#0; &lt; ]]> <!-- --> &"},
      {"quotes", "\"double\" 'single' `back` \\slash\\"},
      {"byte 0", std::string("\0A\0\0B", 5)},
      {"control bytes", allBytesFrom(1, 31) + "\x7F"},
      {"byte 255", "\xFF\xFF x \xFF"},
      {"code page 437", allBytesFrom(128, 254)},
      {"an unfinished colour code", "Name\x03"},
      {"an unfinished background code", "Name\x02"},
      {"codes whose colour is markup", "\x03<A\x03&B\x03\"C\x03\x03"},
      {"carriage return and line feed apart",
       "one\rtwo\nthree\x1A"
       "four"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The prefile takes the bytes too, but those that end its lines or the file.
    std::string prefile;
    for (const char byte : c.bytes) {
      if (byte != '\r' && byte != '\x1A') prefile += byte;
    }
    const auto lists =
        checkEveryForm(hostileBoard(c.bytes), {"FILES.TXT", "pre.txt"}, {{"pre.txt", prefile}});
    if (lists.size() != 4) continue;
    const testing::ParsedPage page = testing::parsePage(lists.at("--html"));
    ASSERT_TRUE(page.root) << page.error;
    EXPECT_EQ(page.root->find("script").size(), 0u) << "board bytes became markup";
    EXPECT_EQ(page.root->find("b").size(), 0u) << "board bytes became markup";
    EXPECT_EQ(page.root->find("section", "base").size(), 2u);
    const testing::ParsedJson document = testing::parseJson(lists.at("--json"));
    ASSERT_TRUE(document.value) << document.error;
  }
}

/// The element of the page with that id.
const HtmlNode* byId(const HtmlNode& root, const std::string& id) {
  for (const HtmlNode* node : root.find("")) {
    if (node->attribute("id") == id) return node;
  }
  return nullptr;
}

TEST(ListForms, ThePageListsTheBasesWithTheirCountsAndTheTotalBeforeTheBases) {
  const auto lists = checkEveryForm(demoBoard(), {"FILES.TXT"});
  ASSERT_EQ(lists.size(), 4u);
  const testing::ParsedPage page = testing::parsePage(lists.at("--html"));
  ASSERT_TRUE(page.root) << page.error;
  EXPECT_EQ(page.root->find("title").at(0)->textContent(), "FILES.TXT");
  const std::vector<const HtmlNode*> navs = page.root->find("nav", "contents");
  ASSERT_EQ(navs.size(), 1u);
  std::vector<std::string> rows;
  for (const HtmlNode* row : navs[0]->find("tbody").at(0)->find("tr")) {
    const HtmlNode* link = row->find("a").at(0);
    const std::string target = link->attribute("href").value_or("");
    ASSERT_TRUE(target.starts_with("#"));
    const HtmlNode* section = byId(*page.root, target.substr(1));
    ASSERT_NE(section, nullptr) << target;
    // The count the contents give is the number of rows the base's table holds.
    const std::string count = row->find("td").at(1)->textContent();
    EXPECT_EQ(std::to_string(section->find("tbody").at(0)->find("tr").size()), count);
    rows.push_back(link->textContent() + " " + count);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Main Files 5", "Communications 4", "Games & Fun 4",
                                            "New Uploads (not checked) 4", "Adults Only (18+) 1"}));
  EXPECT_EQ(navs[0]->find("tfoot").at(0)->textContent(), "5 bases18");
  EXPECT_TRUE(page.root->find("p", "changed").empty());
  // The contents come before the first base, in reading order.
  const std::string& html = lists.at("--html");
  EXPECT_LT(html.find("<nav class=\"contents\""), html.find("<section class=\"base\""));
}

TEST(ListForms, EveryBaseLinksBackToTheContentsAndALegendSaysWhatTheSizesAre) {
  // A board of many bases (its contents set in columns on a wide screen), in both column forms.
  const auto manyBases = [](bool points) {
    std::string board =
        std::string("status path=\"\" size=1 points=") + (points ? "1" : "0") + "\n";
    for (int b = 0; b < 12; ++b) {
      board += "base \"Base " + std::to_string(b) + "\" file=\"B" + std::to_string(b) +
               "\"\n  entry \"A.ZIP\" \"a\" blocks=80 points=5\n";
    }
    return board;
  };
  const struct {
    const char* name;
    std::string board;
    std::vector<std::string> arguments;
    bool many;
    std::vector<std::string> legend;  // how each item of the legend begins
  } cases[] = {
      {"the demo",
       demoBoard(),
       {"FILES.TXT", "-v"},
       false,
       {"Bytes: the file's size in bytes. Two numbers", "A word in place of the size",
        "(v) after a description"}},
      {"many bases, bytes",
       manyBases(false),
       {"FILES.TXT"},
       true,
       {"Bytes: the file's size in bytes. Two numbers", "A word in place of the size"}},
      {"many bases, length and points",
       manyBases(true),
       {"FILES.TXT"},
       true,
       {"Len Pts: the file's length in kilobytes", "A word in place of the size"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lists = checkEveryForm(c.board, c.arguments);
    ASSERT_EQ(lists.size(), 4u);
    const testing::ParsedPage page = testing::parsePage(lists.at("--html"));
    ASSERT_TRUE(page.root) << page.error;
    const std::vector<const HtmlNode*> navs = page.root->find("nav", "contents");
    ASSERT_EQ(navs.size(), 1u);
    EXPECT_EQ(byId(*page.root, "contents"), navs[0]);
    EXPECT_EQ(navs[0]->hasClass("many"), c.many);
    const std::vector<const HtmlNode*> sections = page.root->find("section", "base");
    ASSERT_FALSE(sections.empty());
    for (const HtmlNode* section : sections) {
      // Its height guessed from the entries the contents counted for it.
      EXPECT_EQ(section->attribute("style"),
                "--rows:" + std::to_string(section->find("tbody").at(0)->find("tr").size()));
      const std::vector<const HtmlNode*> up = section->find("a", "up");
      ASSERT_EQ(up.size(), 1u) << section->attribute("id").value_or("");
      EXPECT_EQ(up[0]->attribute("href"), "#contents");
    }
    const std::vector<const HtmlNode*> legends = page.root->find("ul", "legend");
    ASSERT_EQ(legends.size(), 1u);
    const std::vector<const HtmlNode*> items = legends[0]->find("li");
    ASSERT_EQ(items.size(), c.legend.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_TRUE(items[i]->textContent().starts_with(c.legend[i])) << items[i]->textContent();
    }
  }
}

TEST(ListForms, AListFileNameOfMoreThan255CharactersIsShownCutAndWrittenWhole) {
  const std::string name = std::string(250, 'L') + "12345" + "_past_the_hold.txt";
  // The name as the page's title and the document's listFile show it.
  const auto shownName = [](const std::string& form, const std::string& list) -> std::string {
    if (form == "--html") {
      const testing::ParsedPage page = testing::parsePage(list);
      return page.root ? page.root->find("title").at(0)->textContent() : page.error;
    }
    const testing::ParsedJson document = testing::parseJson(list);
    return document.value ? document.value->get("listFile")->text : document.error;
  };
  for (const std::string form : {"--html", "--json"}) {
    MemoryBoard board(demoBoard());
    const Outcome outcome = runOn(board, {name, form});
    ASSERT_EQ(outcome.exitCode, 0) << form << "\n" << outcome.transcript;
    ASSERT_TRUE(outcome.list) << form << ": the list is written under the whole name";
    EXPECT_EQ(shownName(form, *outcome.list), name.substr(0, 255)) << form;
  }
}

TEST(ListForms, BaseNamesAreDrawnInTheColoursOfTheirCodes) {
  // Byte 3 and the byte after it set the foreground (mod 16, blinking from 16 on), from yellow
  // on; byte 2 is text in a name, as in the list's name line.
  const std::string board =
      "status path=\"\"\n"
      "base \"\\x03\\x0EAB\\x03\\x01C\" file=\"ONE\"\n  entry \"A.ZIP\" \"a\"\n"
      "base \"Plain\\x03\\x1Eblink\" file=\"TWO\"\n  entry \"A.ZIP\" \"a\"\n"
      "base \"\\x02\\x01Y\\x03\" file=\"THREE\"\n  entry \"A.ZIP\" \"a\"\n";
  const auto lists = checkEveryForm(board, {"FILES.TXT"});
  ASSERT_EQ(lists.size(), 4u);
  const testing::ParsedPage page = testing::parsePage(lists.at("--html"));
  ASSERT_TRUE(page.root) << page.error;
  std::vector<std::string> drawn;
  for (const HtmlNode* name : page.root->find("span", "bn")) {
    std::string runs;
    for (const HtmlNode& run : name->children) {
      runs += "[" + run.attribute("class").value_or("?") + ":" + run.textContent() + "]";
    }
    drawn.push_back(runs);
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"[c14:AB][c1:C]", "[c14:Plain][c14 k:blink]",
                                             "[c14:\u263B\u263AY]"}));

  const testing::ParsedJson document = testing::parseJson(lists.at("--json"));
  ASSERT_TRUE(document.value) << document.error;
  const JsonValue& first = document.value->get("bases")->items.at(0);
  EXPECT_EQ(first.get("name")->text, "ABC");
  EXPECT_EQ(first.get("codedName")->text, "\u2665\u266BAB\u2665\u263AC");
  const JsonValue& runs = *first.get("nameColours");
  ASSERT_EQ(runs.items.size(), 2u);
  EXPECT_EQ(runs.items[1].get("text")->text, "C");
  EXPECT_EQ(runs.items[1].get("colour")->integer(), 1);
  EXPECT_FALSE(runs.items[1].get("blink")->boolean);
  EXPECT_TRUE(document.value->get("bases")
                  ->items.at(1)
                  .get("nameColours")
                  ->items.at(1)
                  .get("blink")
                  ->boolean);
}

TEST(ListForms, TheDocumentGivesEveryFieldTheListUses) {
  const std::string board = R"(
status path="data/" size=1
base "Files" file="FILES" noratio
  entry "BYTES.ZIP" "bytes" blocks=100
  entry "POINTS.ZIP" "points" blocks=10000 points=1234
  entry "FLAGS.ZIP" "flags" blocks=8 offline unvalid
  extended "one" "two"
  entry "NEG.ZIP" "negative" blocks=-32768
)";
  const auto lists = checkEveryForm(board, {"FILES.TXT", "-s30", "-aBZ", "-o40"});
  ASSERT_EQ(lists.size(), 4u);
  const testing::ParsedJson document = testing::parseJson(lists.at("--json"));
  ASSERT_TRUE(document.value) << document.error;
  const JsonValue& root = *document.value;
  EXPECT_EQ(root.get("board")->get("dataPath")->text, "data/");
  EXPECT_EQ(root.get("board")->get("columns")->text, "bytes");
  const JsonValue& caller = *root.get("caller");
  EXPECT_EQ(caller.get("sl")->integer(), 30);
  EXPECT_EQ(caller.get("dsl")->integer(), 50);
  EXPECT_EQ(caller.get("age")->integer(), 40);
  EXPECT_EQ(caller.get("arFlags")->text, "BZ");
  EXPECT_EQ(caller.get("sex")->text, "M");
  EXPECT_EQ(root.get("countedEntries")->integer(), 4);
  EXPECT_EQ(root.get("entryCount")->integer(), 4);
  const JsonValue& base = root.get("bases")->items.at(0);
  EXPECT_TRUE(base.get("noRatio")->boolean);
  EXPECT_EQ(base.get("entryCount")->integer(), 4);
  const auto& entries = base.get("entries")->items;
  ASSERT_EQ(entries.size(), 4u);
  // Every entry has every size key, null where the list shows no such number: bytes in the
  // byte form for a file without points, else the length (whole kilobytes) and the points, which
  // the column cuts and the document keeps whole; a flag word stands in the column for them.
  // A block count stored as 32768 or more reads as negative, as the list reads it.
  std::vector<std::string> sizes;
  for (const JsonValue& entry : entries) {
    std::string shown;
    for (const char* name : {"sizeColumn", "sizeText", "bytes", "length", "points"}) {
      const JsonValue* value = entry.get(name);
      shown += !value                                    ? "(none)"
               : value->kind == JsonValue::Kind::kNull   ? "null"
               : value->kind == JsonValue::Kind::kString ? "\"" + value->text + "\""
                                                         : value->text;
      shown += " ";
    }
    sizes.push_back(shown);
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{
                       "\"12800  \" \"12800\" 12800 null null ",
                       "\"125 123\" \"125 123\" null 1250 1234 ",
                       "\"Offline\" \"Offline\" 1024 null null ",
                       "\"-419430\" \"-419430\" -4194304 null null ",
                   }));
  std::vector<std::string> flags;
  for (const JsonValue& flag : entries[2].get("flags")->items)
    flags.push_back(flag.text);
  EXPECT_EQ(flags, (std::vector<std::string>{"offline", "notValidated"}));
  EXPECT_EQ(entries[2].get("extended")->items.size(), 2u);
  for (const JsonValue& entry : entries) {
    ASSERT_NE(entry.get("extendedLeftOut"), nullptr);
    EXPECT_FALSE(entry.get("extendedLeftOut")->boolean) << "the lines are shown";
  }
  // The run's own clock, local time with its offset.
  EXPECT_EQ(root.get("generated")->text, "2024-06-15T12:00:00+00:00");
  MemoryBoard files(board);
  InProcessRun run({2026, 11, 1, 0}, {1, 59, 7, 50});
  run.clock().setUtcOffset(-270);
  ASSERT_EQ(run.run({"FILES.TXT", "--json"}, files), 0);
  const testing::ParsedJson later = testing::parseJson(files.readFile("FILES.TXT").value_or(""));
  ASSERT_TRUE(later.value) << later.error;
  EXPECT_EQ(later.value->get("generated")->text, "2026-11-01T01:59:07-04:30");
  testing::expectFollowListSchema({*files.readFile("FILES.TXT")});
}

/// A board whose named directory files are replaced by the next ones after the counting pass
/// has read them: the directory file of a board in use changes between the two passes.
class ChangesBetweenPasses : public MemoryBoard {
 public:
  ChangesBetweenPasses(std::string_view description, std::map<std::string, std::string> later)
      : MemoryBoard(description), later_(std::move(later)) {}

  std::unique_ptr<File> openRecordFile(const std::string& path, int& error) override {
    const auto changed = later_.find(path);
    if (changed != later_.end() && ++opens_[path] == 2) {
      replaceFile(path, changed->second);
      ++replaced;
    }
    return MemoryBoard::openRecordFile(path, error);
  }
  int replaced = 0;

 private:
  std::map<std::string, std::string> later_;
  std::map<std::string, int> opens_;
};

TEST(ListForms, APageOfABoardThatChangesBetweenThePassesShowsWhatWasListed) {
  // GROWS has 2 entries when counted and 3 when listed, EMPTIED 1 and then none, FILLED none
  // and then 2.
  const auto board = [](int grows, int emptied, int filled) {
    std::string text = "status path=\"data/\"\n";
    const auto base = [&](const std::string& name, int count) {
      text += "base \"" + name + "\" file=\"" + name + "\" count=" + std::to_string(count) + "\n";
      for (int e = 0; e < 3; ++e)
        text += "  entry \"" + name.substr(0, 1) + std::to_string(e) + ".ZIP\" \"e\"\n";
    };
    base("GROWS", grows);
    base("EMPTIED", emptied);
    base("FILLED", filled);
    return text;
  };
  const MemoryBoard after(board(3, 0, 2));
  std::map<std::string, std::string> later;
  for (const std::string name : {"data/GROWS.dir", "data/EMPTIED.dir", "data/FILLED.dir"}) {
    later[name] = *after.readFile(name);
  }
  std::map<std::string, std::string> lists;
  for (const std::string form : {"", "--html", "--json"}) {
    ChangesBetweenPasses changing(board(2, 1, 0), later);
    std::vector<std::string> arguments = {"FILES.TXT"};
    if (!form.empty()) arguments.push_back(form);
    const Outcome outcome =
        runOn(changing, arguments, {}, {"data/EMPTIED.dir", "data/FILLED.dir", "data/GROWS.dir"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.transcript;
    EXPECT_EQ(changing.replaced, 3) << "the board did not change between the passes";
    lists[form] = outcome.list.value_or("");
  }
  for (const std::string form : {"--html", "--json"}) {
    EXPECT_EQ(testing::listFormMismatch(form, lists[form], lists[""]), "");
  }

  const testing::ParsedPage page = testing::parsePage(lists["--html"]);
  ASSERT_TRUE(page.root) << page.error;
  std::vector<std::string> contents;
  for (const HtmlNode* row : page.root->find("nav").at(0)->find("tr")) {
    contents.push_back(row->textContent());
  }
  EXPECT_EQ(contents,
            (std::vector<std::string>{"File baseFiles", "GROWS2", "EMPTIED1", "2 bases3"}));
  std::vector<std::string> counts;
  for (const HtmlNode* count : page.root->find("p", "count"))
    counts.push_back(count->textContent());
  EXPECT_EQ(counts, (std::vector<std::string>{
                        "3 files (the contents counted 2)",
                        "2 files (not in the contents: it had none when they were counted)"}));
  const std::vector<const HtmlNode*> note = page.root->find("p", "changed");
  ASSERT_EQ(note.size(), 1u);
  EXPECT_EQ(note[0]->textContent(),
            "Directory files changed while this page was written: the contents were counted "
            "before the bases were listed (3 files); the bases above hold 5 files.");

  const testing::ParsedJson document = testing::parseJson(lists["--json"]);
  ASSERT_TRUE(document.value) << document.error;
  EXPECT_EQ(document.value->get("countedEntries")->integer(), 3);
  EXPECT_EQ(document.value->get("entryCount")->integer(), 5);
  testing::expectFollowListSchema({lists["--json"]});
}

TEST(ListForms, ThePageIsTitledByItsListFileOrByTheTitleGivenAndEscapesEither) {
  const std::string board =
      "status path=\"\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n";
  const std::string markup = "<b>Fish & \"Chips\"</b> 'n' </title>";
  const std::string markupName = "<b>Fish & \"Chips\"<b> 'n' <title>.HTM";  // no "/" in a name
  const std::string longTitle(300, 'x');
  std::string longUtf8;
  for (int i = 0; i < 150; ++i)
    longUtf8 += "\u00E9";
  const struct {
    const char* name;
    std::string listFile;
    std::optional<std::string> titleArgument;  // the bytes after --title=
    std::string shown;                         // the page's title and heading
    std::optional<std::string> documentTitle;  // the document's title key
  } cases[] = {
      {"a plain name", "FILES.HTM", std::nullopt, "FILES.HTM", std::nullopt},
      {"a name that is markup", markupName, std::nullopt, markupName, std::nullopt},
      {"a title that is markup", "FILES.HTM", markup, markup, markup},
      {"a UTF-8 title", "FILES.HTM", "Caf\u00E9 \u00C4rger \u263A", "Caf\u00E9 \u00C4rger \u263A",
       "Caf\u00E9 \u00C4rger \u263A"},
      {"a code page 437 title", "FILES.HTM", "Caf\x82 \x8E\x01", "Caf\u00E9 \u00C4\u263A",
       "Caf\u00E9 \u00C4\u263A"},
      // As any argument, --title= and its text are read from their first 255 characters.
      {"a title past 255 characters", "FILES.HTM", longTitle, std::string(247, 'x'),
       std::string(247, 'x')},
      {"a UTF-8 title cut in the middle of a letter", "FILES.HTM", longUtf8,
       longUtf8.substr(0, 246), longUtf8.substr(0, 246)},
      {"an empty title is none", "FILES.HTM", "", "FILES.HTM", std::nullopt},
  };
  std::vector<std::string> documents;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {c.listFile};
    if (c.titleArgument) arguments.push_back("--title=" + *c.titleArgument);
    const Outcome page = runBoard(board, with(arguments, "--html"));
    EXPECT_EQ(page.exitCode, 0) << page.transcript;
    EXPECT_EQ(page.errors, "");
    const testing::ParsedPage parsed = testing::parsePage(page.list.value_or(""));
    ASSERT_TRUE(parsed.root) << parsed.error;
    EXPECT_EQ(parsed.root->find("title").at(0)->textContent(), c.shown);
    ASSERT_EQ(parsed.root->find("h1").size(), 1u);
    EXPECT_EQ(parsed.root->find("h1").at(0)->textContent(), c.shown);
    EXPECT_TRUE(parsed.root->find("b").empty()) << "the title became markup";

    const Outcome document = runBoard(board, with(arguments, "--json"));
    documents.push_back(document.list.value_or(""));
    const testing::ParsedJson json = testing::parseJson(document.list.value_or(""));
    ASSERT_TRUE(json.value) << json.error;
    const JsonValue* title = json.value->get("title");
    ASSERT_EQ(title != nullptr, c.documentTitle.has_value());
    if (title) {
      EXPECT_EQ(title->text, *c.documentTitle);
    }
  }
  testing::expectFollowListSchema(documents);
}

TEST(ListForms, ATitleChangesNothingInATextListAndALineSaysSo) {
  const std::string board =
      "status path=\"\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n";
  for (const std::string form : {"", "--utf8"}) {
    SCOPED_TRACE(form);
    std::vector<std::string> arguments = {"FILES.TXT"};
    if (!form.empty()) arguments.push_back(form);
    const Outcome plain = runBoard(board, arguments);
    const Outcome titled = runBoard(board, with(arguments, "--title=The Copper Lantern"));
    EXPECT_EQ(titled.exitCode, 0);
    EXPECT_EQ(titled.list, plain.list);
    EXPECT_EQ(titled.transcript, plain.transcript);
    EXPECT_EQ(plain.errors, "");
    EXPECT_EQ(titled.errors,
              "veldir: --title changes nothing in a text list; it titles the page of --html and "
              "the document of --json\n");
  }
  // A slip of its spelling is named as any other, and titles nothing.
  for (const std::string slip : {"--titel=Board", "--Title=Board"}) {
    const Outcome page = runBoard(board, {"FILES.HTM", slip, "--html"});
    EXPECT_EQ(page.errors,
              "veldir: \"" + slip + "\" changes nothing; did you mean --title=TEXT?\n");
    const testing::ParsedPage parsed = testing::parsePage(page.list.value_or(""));
    ASSERT_TRUE(parsed.root) << parsed.error;
    EXPECT_EQ(parsed.root->find("h1").at(0)->textContent(), "FILES.HTM");
  }
}

TEST(ListForms, ACommandLineThatAsksForTwoFormsIsRefusedBeforeAnythingIsRead) {
  const std::string board =
      "status path=\"\"\nbase \"Main\" file=\"MAIN\"\n  entry \"A.ZIP\" \"a\"\n";
  const std::string textList = *runBoard(board, {"L.TXT"}).list;
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    /// What the list file starts with; none when there is none.
    std::optional<std::string> listStart;
    std::string errors;
  } cases[] = {
      {{"L.TXT", "--html", "--json"},
       2,
       std::nullopt,
       "veldir: give at most one of --utf8, --html and --json (here --html and --json)\n"},
      {{"L.TXT", "--utf8", "-v", "pre.txt", "--html"},
       2,
       std::nullopt,
       "veldir: give at most one of --utf8, --html and --json (here --utf8 and --html)\n"},
      {{"L.TXT", "--json", "--json"},
       0,
       "{\"schema\":\"veldir-list/1\",\"listFile\":\"L.TXT\"",
       ""},
      {{"L.TXT", "-v", "--html"}, 0, "<!DOCTYPE html>", ""},
      // Not the options: each is the option "-" (or "h"), which changes nothing, and is named.
      {{"L.TXT", "--HTML"},
       0,
       textList,
       "veldir: \"--HTML\" changes nothing; did you mean --html?\n"},
      {{"L.TXT", "--html=yes"},
       0,
       textList,
       "veldir: \"--html=yes\" changes nothing; did you mean --html?\n"},
      {{"L.TXT", "-html"},
       0,
       textList,
       "veldir: \"-html\" changes nothing; did you mean --html?\n"},
      // The first argument is the list file, whatever it is, and a line says so.
      {{"--html"},
       0,
       textList,
       "veldir: the first argument always names the list file: this command line reads as list "
       "file \"--html\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    MemoryBoard files(board);
    InProcessRun run;
    EXPECT_EQ(run.run(c.arguments, files), c.exitCode);
    EXPECT_EQ(run.errors(), c.errors);
    const std::optional<std::string> list = files.readFile(c.arguments[0]);
    if (!c.listStart) {
      EXPECT_EQ(list, std::nullopt);
      EXPECT_EQ(files.opens(), 0) << "a refused command line read the board";
      EXPECT_EQ(run.transcript(), "");
    } else {
      ASSERT_TRUE(list);
      EXPECT_EQ(list->substr(0, c.listStart->size()), *c.listStart);
      if (c.arguments.back() == "--json") testing::expectFollowListSchema({*list});
    }
  }
}

/// A page written by the built program, checked by libxml2's parser where it is installed: a
/// parser that shares nothing with this project reads it as well formed.
TEST(ListForms, AnXmlParserReadsThePageAsWellFormed) {
  const std::string xmllint = "/usr/bin/xmllint";
  if (access(xmllint.c_str(), X_OK) != 0) GTEST_SKIP() << "xmllint is not installed";
  const struct {
    std::string description;
    std::vector<std::string> arguments;
  } cases[] = {
      {demoBoard(), {"FILES.HTM", "pre.txt", "--html"}},
      {hostileBoard(allBytesFrom(0, 255)), {"FILES.HTM", "pre.txt", "--html"}},
      // A list file's name and a title that are markup.
      {demoBoard(), {"A&B<\"C\">.HTM", "--title=<b>&amp;\"\x01\xFF", "--html"}},
  };
  for (const auto& [description, arguments] : cases) {
    ScratchDirectory folder;
    MemoryBoard board(description);
    for (const auto& [name, bytes] : board.files())
      folder.writeFile(name, bytes);
    folder.writeFile("pre.txt", "<b>bold</b> & \x01\xFF");
    const auto run = testing::runProcess(testing::veldirBinary(), arguments, folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto lint = testing::runProcess(xmllint, {"--noout", arguments[0]}, folder.path());
    EXPECT_EQ(lint.exitCode, 0) << lint.errors;
    EXPECT_EQ(lint.errors, "");
  }
}

}  // namespace
}  // namespace veldir
