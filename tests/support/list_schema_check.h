#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldir::testing {

/// What a validator that shares nothing with the project (python3-jsonschema, through
/// tools/list_schema.py) says of each JSON list against the schema veldir ships
/// (docs/veldir-list.schema.json).
struct SchemaVerdicts {
  /// Why nothing was judged: the validator is not installed. "" when it was.
  std::string missing;
  /// For each document: "" where it follows the schema, else what is wrong and where.
  std::vector<std::string> violations;
};

/// Judges the documents in one run of the validator, with the schema and the script of the
/// source tree sourceDir.
SchemaVerdicts listSchemaVerdicts(const std::string& sourceDir,
                                  const std::vector<std::string>& documents);

#ifdef VELDIR_SOURCE_DIR
/// Expects every document to follow the schema. Where the validator is missing, the test is
/// marked skipped with the reason; its other checks still count, a failure among them fails it.
inline void expectFollowListSchema(const std::vector<std::string>& documents) {
  const SchemaVerdicts verdicts = listSchemaVerdicts(VELDIR_SOURCE_DIR, documents);
  if (!verdicts.missing.empty()) GTEST_SKIP() << "not validated: " << verdicts.missing;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    EXPECT_EQ(verdicts.violations.at(i), "")
        << "JSON list " << i << " does not follow the schema; it begins:\n"
        << documents[i].substr(0, 400);
  }
}
#endif

}  // namespace veldir::testing
