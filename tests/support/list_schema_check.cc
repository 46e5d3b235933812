/*
 * Judges JSON lists by writing each to a scratch folder and running one Python process over them
 * all. The verdicts come back as an exit code and one output line for each document, in order. A
 * caller must look at missing first: when it is set, violations is empty, otherwise it has one
 * entry for each document.
 */
#include "support/list_schema_check.h"

#include <unistd.h>

#include <sstream>

#include "support/program_process.h"
#include "support/scratch_directory.h"

namespace veldir::testing {

namespace {

/// Debian's python3, where python3-jsonschema installs the module.
constexpr const char* kPython = "/usr/bin/python3";
/// The exit code by which the script says the module is missing.
constexpr int kValidatorMissing = 77;

}  // namespace

SchemaVerdicts listSchemaVerdicts(const std::string& sourceDir,
                                  const std::vector<std::string>& documents) {
  SchemaVerdicts verdicts;
  if (access(kPython, X_OK) != 0) {
    verdicts.missing = std::string(kPython) + " is not installed (python3-jsonschema)";
    return verdicts;
  }
  ScratchDirectory folder;
  std::vector<std::string> arguments = {sourceDir + "/tools/list_schema.py", "validate",
                                        sourceDir + "/docs/veldir-list.schema.json"};
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string name = "list" + std::to_string(i) + ".json";
    folder.writeFile(name, documents[i]);
    arguments.push_back(folder.path(name));
  }
  const ProcessResult run = runProcess(kPython, arguments, folder.path(), 120);
  // The script's output is the reason here; its line ends are cut so that it fits into a skip
  // message.
  if (run.exitCode == kValidatorMissing) {
    verdicts.missing = run.output;
    while (!verdicts.missing.empty() && verdicts.missing.back() == '\n')
      verdicts.missing.pop_back();
    return verdicts;
  }
  std::vector<std::string> lines;
  std::istringstream output(run.output);
  for (std::string line; std::getline(output, line);)
    lines.push_back(line);
  // Both exit codes count as a verdict, but the lines must also match the documents in number, or
  // lines[i] would not belong to documents[i]. With three documents and two lines, all three get
  // the failure text.
  const bool judged = (run.exitCode == 0 || run.exitCode == 1) && lines.size() == documents.size();
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (!judged) {
      verdicts.violations.push_back("the validator failed (exit code " +
                                    std::to_string(run.exitCode) + "): " + run.errors);
    } else {
      verdicts.violations.push_back(lines[i] == "ok" ? "" : lines[i]);
    }
  }
  return verdicts;
}

}  // namespace veldir::testing
