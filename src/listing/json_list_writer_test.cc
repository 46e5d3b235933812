// The JSON list of a list whose entries have dates: each entry's firstListed and lastListed,
// and the version the document names (the schema's verdict on them: tests/list_schema_test.cc).

#include "listing/json_list_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_value.h"
#include "support/list_form_text.h"
#include "support/written_list.h"

namespace veldir {
namespace {

using testing::DatedEntry;
using testing::listedDates;

/// Entries first listed at each distance from the run's date, and one without dates.
const struct DatedCase {
  const char* fileName;
  const char* firstListed;  // null: the entry has no dates
} kCases[] = {
    {"TODAY.ZIP", "2027-01-04"}, {"SIXDAYS.ZIP", "2026-12-29"}, {"SEVEN.ZIP", "2026-12-28"},
    {"OLD.ZIP", "0001-01-01"},   {"NODATES.ZIP", nullptr},
};
constexpr const char* kRunDate = "2027-01-04";

/// The cases' entries; the one without dates left out unless withUndated.
std::vector<DatedEntry> entries(bool withDates, bool withUndated) {
  std::vector<DatedEntry> list;
  for (const DatedCase& c : kCases) {
    if (!c.firstListed && !withUndated) continue;
    std::optional<EntryDates> dates;
    if (withDates && c.firstListed) dates = listedDates(c.firstListed, kRunDate);
    list.push_back({c.fileName, "A file", dates});
  }
  return list;
}

/// The entries of the document's one base.
std::vector<testing::JsonValue> documentEntries(const std::string& document) {
  const testing::ParsedJson parsed = testing::parseJson(document);
  EXPECT_TRUE(parsed.value) << parsed.error;
  if (!parsed.value) return {};
  return parsed.value->get("bases")->items.at(0).get("entries")->items;
}

TEST(JsonListWriter, AnEntryWithDatesHasBothAndOneWithoutHasNeither) {
  const std::string document =
      testing::writtenList(ListForm::kJson, ListDates::kGiven, entries(true, true));
  const std::vector<testing::JsonValue> found = documentEntries(document);
  ASSERT_EQ(found.size(), std::size(kCases));
  for (std::size_t i = 0; i < found.size(); ++i) {
    const testing::JsonValue& entry = found[i];
    EXPECT_EQ(entry.get("fileName")->text, kCases[i].fileName);
    if (!kCases[i].firstListed) {
      EXPECT_EQ(entry.get("firstListed"), nullptr);
      EXPECT_EQ(entry.get("lastListed"), nullptr);
      continue;
    }
    ASSERT_NE(entry.get("firstListed"), nullptr) << kCases[i].fileName;
    ASSERT_NE(entry.get("lastListed"), nullptr) << kCases[i].fileName;
    EXPECT_EQ(entry.get("firstListed")->text, kCases[i].firstListed);
    EXPECT_EQ(entry.get("lastListed")->text, kRunDate);
    // After every other key, so that a script reading the keys it knows reads them as before.
    EXPECT_EQ(entry.keys.at(entry.keys.size() - 3), "extended");
  }
}

TEST(JsonListWriter, TheDocumentNamesTheVersionItsDatesBelongTo) {
  const struct {
    ListDates dates;
    const char* schema;
  } cases[] = {{ListDates::kGiven, "veldir-list/2"}, {ListDates::kNone, "veldir-list/1"}};
  for (const auto& c : cases) {
    const std::string document = testing::writtenList(ListForm::kJson, c.dates,
                                                      entries(c.dates == ListDates::kGiven, false));
    const testing::ParsedJson parsed = testing::parseJson(document);
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(parsed.value->get("schema")->text, c.schema);
  }
}

TEST(JsonListWriter, TheDatesAreNoPartOfTheTextTheDocumentShows) {
  const std::string dated =
      testing::writtenList(ListForm::kJson, ListDates::kGiven, entries(true, false));
  const std::string undated =
      testing::writtenList(ListForm::kJson, ListDates::kNone, entries(false, false));
  std::string error;
  const std::string text = testing::listTextOfDocument(undated, error);
  ASSERT_EQ(error, "");
  ASSERT_NE(text.find(" TODAY.ZIP "), std::string::npos) << text;
  EXPECT_EQ(testing::listTextOfDocument(dated, error), text);
  EXPECT_EQ(error, "");

  // Dates that are not a first and a last listed are refused by the document's reader.
  const std::string last = ",\"lastListed\":\"2027-01-04\"";
  ASSERT_NE(dated.find(last), std::string::npos);
  const struct {
    const char* what;
    std::string from;
    std::string to;
  } faults[] = {
      {"a first without a last", last, ""},
      {"a last without a first", "\"firstListed\":\"2027-01-04\",", ""},
      {"the last before the first", last, ",\"lastListed\":\"2027-01-03\""},
      {"a date in another form", last, ",\"lastListed\":\"01/04/27\""},
      {"a date that is no string", last, ",\"lastListed\":20270104"},
  };
  for (const auto& fault : faults) {
    std::string document = dated;
    document.replace(document.find(fault.from), fault.from.size(), fault.to);
    error.clear();
    EXPECT_EQ(testing::listTextOfDocument(document, error), "") << fault.what;
    EXPECT_NE(error, "") << fault.what;
  }
}

}  // namespace
}  // namespace veldir
