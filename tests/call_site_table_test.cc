// The call sites the runtime failure report names, against the sysop's documents: the table
// they give (under the heading "Where a runtime error happened", in whichever of README.md and
// docs/ holds it) is the program's own, row for row, and every place the documents name anywhere
// else is one of its sites.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/call_site_table.h"

namespace veldir {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTableHeading = "Where a runtime error happened";

/// A site as the report writes it: "0002:0070".
std::string placeOf(CallSite site) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", site.segment, site.offset);
  return text;
}

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The sysop's documents: README.md and the text files under docs/.
std::vector<fs::path> sysopDocuments() {
  const fs::path root = VELDIR_SOURCE_DIR;
  std::vector<fs::path> documents = {root / "README.md"};
  for (const auto& entry : fs::recursive_directory_iterator(root / "docs")) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".md" || extension == ".in"))
      documents.push_back(entry.path());
  }
  return documents;
}

/// The rows of the table under the heading in text, place to words; empty when text has no such
/// heading.
std::map<std::string, std::string> documentedTable(const std::string& text) {
  std::map<std::string, std::string> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("#") && line.find(kTableHeading) != std::string::npos) break;
  }
  const std::regex row(R"(^\| ([0-9A-F]{4}:[0-9A-F]{4}) \| (.*) \|$)");
  bool inTable = false;
  while (std::getline(in, line)) {
    std::smatch match;
    if (std::regex_match(line, match, row)) {
      EXPECT_FALSE(rows.contains(match[1])) << match[1] << " is listed twice";
      rows[match[1]] = match[2];
      inTable = true;
    } else if (inTable || line.starts_with("#")) {
      break;
    }
  }
  return rows;
}

TEST(CallSiteTable, TheDocumentedTableIsTheProgramsOwn) {
  std::map<std::string, std::string> documented;
  std::vector<std::string> holders;
  for (const fs::path& document : sysopDocuments()) {
    std::map<std::string, std::string> rows = documentedTable(contentsOf(document));
    if (rows.empty()) continue;
    holders.push_back(document.string());
    documented = std::move(rows);
  }
  ASSERT_EQ(holders.size(), 1u) << "one document is to hold the table headed \"" << kTableHeading
                                << "\"";
  std::map<std::string, std::string> program;
  for (const NamedCallSite& row : kCallSites)
    program[placeOf(row.site)] = std::string(row.what);
  EXPECT_EQ(documented, program) << "in " << holders.front();
}

TEST(CallSiteTable, EveryPlaceTheDocumentsNameIsASite) {
  std::map<std::string, std::string> program;
  for (const NamedCallSite& row : kCallSites)
    program[placeOf(row.site)] = std::string(row.what);
  const std::regex place(R"(\b[0-9A-F]{4}:[0-9A-F]{4}\b)");
  std::size_t named = 0;
  for (const fs::path& document : sysopDocuments()) {
    const std::string text = contentsOf(document);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place);
         it != std::sregex_iterator(); ++it) {
      ++named;
      EXPECT_TRUE(program.contains(it->str())) << document << " names " << it->str();
    }
  }
  EXPECT_GT(named, kCallSites.size());
}

}  // namespace
}  // namespace veldir
