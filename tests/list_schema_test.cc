// The JSON list's schema (docs/veldir-list.schema.json) as a real validator reads it: the demo
// board's document follows it, and so do lists whose entries have dates, and each fault a
// change to the program could bring in (a key left out or added, a size where the board's rule
// shows none, a value of the wrong form, dates where the version has none or none where it has
// them) is refused, so that the validation of every document the tests write can fail.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/demo_board.h"
#include "support/in_process_run.h"
#include "support/list_schema_check.h"
#include "support/memory_board.h"
#include "support/written_list.h"

namespace veldir {
namespace {

/// The demo board's JSON list with its extended descriptions left out (-v), so that both
/// values of extendedLeftOut stand in it, and the same in the length-and-points form.
std::string demoDocument(bool points) {
  std::string description = testing::demoBoardDescription();
  if (points) {
    const std::string bytesForm = "size=1 points=0";
    description.replace(description.find(bytesForm), bytesForm.size(), "size=1 points=1");
  }
  testing::MemoryBoard board(description);
  testing::InProcessRun run;
  EXPECT_EQ(run.run({"FILES.JSN", "-v", "--json"}, board), 0);
  return board.readFile("FILES.JSN").value_or("");
}

/// The document with the first `from` replaced by `to`. A case whose `from` is not in the
/// document fails, and the document is left as it was (so that it is not refused either).
std::string replaced(std::string document, const std::string& from, const std::string& to) {
  const std::size_t at = document.find(from);
  EXPECT_NE(at, std::string::npos) << from << " is not in the document";
  if (at == std::string::npos) return document;
  return document.replace(at, from.size(), to);
}

TEST(ListSchema, TheDemoDocumentFollowsItAndEachFaultIsRefused) {
  const std::string bytes = demoDocument(false);
  const std::string points = demoDocument(true);
  ASSERT_NE(bytes.find("\"bytes\":12288,\"length\":null"), std::string::npos) << bytes;
  ASSERT_NE(points.find("\"bytes\":null,\"length\":12,\"points\":0"), std::string::npos);
  const struct {
    const char* what;
    std::string document;
  } faults[] = {
      {"another version", replaced(bytes, "veldir-list/1", "veldir-list/0")},
      {"no schema key", replaced(bytes, "\"schema\":\"veldir-list/1\",", "")},
      {"a key the schema does not know",
       replaced(bytes, "\"listFile\"", "\"extra\":1,\"listFile\"")},
      {"a moment without its offset", replaced(bytes, "T12:00:00+00:00", "T12:00:00")},
      {"a moment in universal time as Z", replaced(bytes, "T12:00:00+00:00", "T12:00:00Z")},
      {"a moment not in ISO 8601", replaced(bytes, "2024-06-15T12:00:00", "06/15/24 12:00:00")},
      {"a column form of its own", replaced(bytes, "\"columns\":\"bytes\"", "\"columns\":\"kb\"")},
      {"an entry without bytes", replaced(bytes, "\"bytes\":12288,", "")},
      {"bytes and a length", replaced(bytes, "\"length\":null", "\"length\":12")},
      {"a length without points", replaced(points, "\"points\":0", "\"points\":null")},
      {"neither bytes nor a length", replaced(points, "\"length\":12", "\"length\":null")},
      {"a size as text", replaced(bytes, "\"bytes\":12288", "\"bytes\":\"12288\"")},
      {"a size past the record's", replaced(bytes, "\"bytes\":12288", "\"bytes\":4194304")},
      {"a size column cut", replaced(bytes, "\"12288  \"", "\"12288 \"")},
      {"a trimmed column padded",
       replaced(bytes, "\"sizeText\":\"12288\"", "\"sizeText\":\"12288 \"")},
      {"no extendedLeftOut", replaced(bytes, "\"extendedLeftOut\":true,", "")},
      {"a flag of its own", replaced(bytes, "\"flags\":[]", "\"flags\":[\"hidden\"]")},
      {"a flag twice", replaced(bytes, "\"flags\":[]", "\"flags\":[\"offline\",\"offline\"]")},
      {"a colour past 15", replaced(bytes, "\"colour\":1,", "\"colour\":17,")},
      {"an age as text", replaced(bytes, "\"age\":20", "\"age\":\"20\"")},
      {"a title that is no string", replaced(bytes, "\"listFile\"", "\"title\":1,\"listFile\"")},
  };
  std::vector<std::string> documents = {bytes, points,
                                        replaced(bytes, "\"listFile\"",
                                                 "\"title\":\"The Copper "
                                                 "Lantern\",\"listFile\"")};
  for (const auto& fault : faults)
    documents.push_back(fault.document);
  const testing::SchemaVerdicts verdicts =
      testing::listSchemaVerdicts(VELDIR_SOURCE_DIR, documents);
  if (!verdicts.missing.empty()) GTEST_SKIP() << verdicts.missing;
  ASSERT_EQ(verdicts.violations.size(), documents.size());
  EXPECT_EQ(verdicts.violations[0], "") << "the byte form";
  EXPECT_EQ(verdicts.violations[1], "") << "the length-and-points form";
  EXPECT_EQ(verdicts.violations[2], "") << "with a title";
  for (std::size_t i = 0; i < std::size(faults); ++i) {
    EXPECT_NE(verdicts.violations[3 + i], "") << faults[i].what << " is not refused";
  }
}

/// One base of entries as the JSON writer writes them, told that they have dates or not: the
/// entries first listed today, 6 and 7 days before and long ago; with dates where withDates,
/// and one more without them where withUndated.
std::string datedDocument(ListDates told, bool withDates, bool withUndated) {
  std::vector<testing::DatedEntry> entries;
  for (const char* first : {"2027-01-04", "2026-12-29", "2026-12-28", "0001-01-01"}) {
    std::optional<EntryDates> dates;
    if (withDates) dates = testing::listedDates(first, "2027-01-04");
    entries.push_back({"F.ZIP", "A file", dates});
  }
  if (withUndated) entries.push_back({"UNDATED.ZIP", "A file", std::nullopt});
  return testing::writtenList(ListForm::kJson, told, entries);
}

TEST(ListSchema, DatedAndUndatedListsFollowItAndEachFaultOfTheDatesIsRefused) {
  const std::string dated = datedDocument(ListDates::kGiven, true, false);
  const std::string undated = datedDocument(ListDates::kNone, false, false);
  const struct {
    const char* what;
    std::string document;
  } faults[] = {
      {"version 2 with an entry without dates", datedDocument(ListDates::kGiven, true, true)},
      {"version 1 with dates", datedDocument(ListDates::kNone, true, false)},
      {"version 1 with one date",
       replaced(undated, "\"extended\":[]", "\"extended\":[],\"lastListed\":\"2027-01-04\"")},
      {"a day not in its month",
       replaced(dated, "\"firstListed\":\"2027-01-04\"", "\"firstListed\":\"2027-02-30\"")},
      {"a date with its time",
       replaced(dated, "\"lastListed\":\"2027-01-04\"", "\"lastListed\":\"2027-01-04T03:00\"")},
      {"a date that is no string",
       replaced(dated, "\"lastListed\":\"2027-01-04\"", "\"lastListed\":null")},
  };
  std::vector<std::string> documents = {dated, undated};
  for (const auto& fault : faults)
    documents.push_back(fault.document);
  const testing::SchemaVerdicts verdicts =
      testing::listSchemaVerdicts(VELDIR_SOURCE_DIR, documents);
  if (!verdicts.missing.empty()) GTEST_SKIP() << verdicts.missing;
  ASSERT_EQ(verdicts.violations.size(), documents.size());
  EXPECT_EQ(verdicts.violations[0], "") << "a dated list";
  EXPECT_EQ(verdicts.violations[1], "") << "a list without dates";
  for (std::size_t i = 0; i < std::size(faults); ++i)
    EXPECT_NE(verdicts.violations[2 + i], "") << faults[i].what << " is not refused";
}

}  // namespace
}  // namespace veldir
