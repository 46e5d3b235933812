// The web page of a list whose entries have dates: which rows are marked new, what the legend
// says, and that the text the page shows is the same with the marks as without.

#include "listing/html_list_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/html_document.h"
#include "support/list_form_text.h"
#include "support/written_list.h"

namespace veldir {
namespace {

using testing::DatedEntry;
using testing::listedDates;

/// Entries first listed at each distance from the run's date (2027-01-04), and whether the
/// page is to mark them new: within the last 7 days, across the year's end.
const struct DatedCase {
  const char* fileName;
  std::optional<EntryDates> dates;
  bool isNew;
} kCases[] = {
    {"TODAY.ZIP", listedDates("2027-01-04", "2027-01-04"), true},
    {"SIXDAYS.ZIP", listedDates("2026-12-29", "2027-01-04"), true},
    {"SEVEN.ZIP", listedDates("2026-12-28", "2027-01-04"), false},
    {"OLD.ZIP", listedDates("2019-03-01", "2027-01-04"), false},
    {"AFTER.ZIP", listedDates("2027-01-05", "2027-01-04"), false},  // first after last: no age
    {"NODATES.ZIP", std::nullopt, false},
};

std::vector<DatedEntry> entries(bool withDates) {
  std::vector<DatedEntry> list;
  for (const DatedCase& c : kCases)
    list.push_back({c.fileName, "A file & <its> text", withDates ? c.dates : std::nullopt});
  return list;
}

/// The rows of the page's table of files, in order.
std::vector<const testing::HtmlNode*> rows(const testing::HtmlNode& root) {
  return root.find("table", "files").at(0)->find("tbody").at(0)->find("tr");
}

TEST(HtmlListWriter, MarksTheEntriesFirstListedWithinTheLastSevenDays) {
  const std::string page = testing::writtenList(ListForm::kHtml, ListDates::kGiven, entries(true));
  const testing::ParsedPage parsed = testing::parsePage(page);
  ASSERT_TRUE(parsed.root) << parsed.error;
  const std::vector<const testing::HtmlNode*> found = rows(*parsed.root);
  ASSERT_EQ(found.size(), std::size(kCases));
  for (std::size_t i = 0; i < found.size(); ++i) {
    const testing::HtmlNode& row = *found[i];
    const std::vector<const testing::HtmlNode*> cells = row.find("td");
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->textContent(), kCases[i].fileName);
    EXPECT_EQ(row.hasClass("new"), kCases[i].isNew) << kCases[i].fileName;
    const std::vector<const testing::HtmlNode*> marks = cells[2]->find("mark");
    EXPECT_EQ(marks.size(), kCases[i].isNew ? 1u : 0u) << kCases[i].fileName;
    EXPECT_EQ(cells[2]->textContent(),
              std::string(kCases[i].isNew ? "new " : "") + "A file & <its> text");
  }
  // The legend says what the mark means; the style gives it its look.
  const testing::HtmlNode& legend = *parsed.root->find("ul", "legend").at(0);
  EXPECT_NE(legend.textContent().find("new before a description: the file was first listed "
                                      "within the last 7 days."),
            std::string::npos)
      << legend.textContent();
  EXPECT_NE(parsed.root->find("style").at(0)->textContent().find("mark{"), std::string::npos);
}

TEST(HtmlListWriter, APageWithoutDatesHasNoMarkAndNoWordOfOne) {
  const std::string page = testing::writtenList(ListForm::kHtml, ListDates::kNone, entries(false));
  const testing::ParsedPage parsed = testing::parsePage(page);
  ASSERT_TRUE(parsed.root) << parsed.error;
  EXPECT_TRUE(parsed.root->find("mark").empty());
  EXPECT_EQ(page.find("<mark>"), std::string::npos) << "the legend has none";
  EXPECT_EQ(page.find("mark{"), std::string::npos) << "the style has no rule for one";
  for (const testing::HtmlNode* row : rows(*parsed.root))
    EXPECT_TRUE(row->attributes.empty());
}

TEST(HtmlListWriter, TheMarksAreNoPartOfTheTextThePageShows) {
  const std::string dated = testing::writtenList(ListForm::kHtml, ListDates::kGiven, entries(true));
  const std::string undated =
      testing::writtenList(ListForm::kHtml, ListDates::kNone, entries(false));
  std::string error;
  const std::string text = testing::listTextOfPage(undated, error);
  ASSERT_EQ(error, "");
  ASSERT_NE(text.find(" TODAY.ZIP "), std::string::npos) << text;
  EXPECT_EQ(testing::listTextOfPage(dated, error), text);
  EXPECT_EQ(error, "");

  // A row whose class and mark do not go together is refused by the page's reader.
  const std::string newRow = "<tr class=\"new\">";
  const std::string mark = "<mark>new</mark> ";
  ASSERT_NE(dated.find(newRow), std::string::npos);
  ASSERT_NE(dated.find("<td>" + mark), std::string::npos);
  const struct {
    const char* what;
    std::string from;
    std::string to;
  } faults[] = {
      {"a mark in a row without the class", newRow, "<tr>"},
      {"the class on a row without the mark", "<td>" + mark, "<td>"},
      {"a mark without its blank", "<td>" + mark, "<td><mark>new</mark>"},
      {"another class", newRow, "<tr class=\"old\">"},
  };
  for (const auto& fault : faults) {
    std::string page = dated;
    page.replace(page.find(fault.from), fault.from.size(), fault.to);
    error.clear();
    EXPECT_EQ(testing::listTextOfPage(page, error), "") << fault.what;
    EXPECT_NE(error, "") << fault.what;
  }
}

}  // namespace
}  // namespace veldir
