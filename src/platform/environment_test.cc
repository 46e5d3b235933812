/*
 * Runs a table of variables through EnvironmentSettings::fromEnvironment and compares the
 * resulting flags with the expected ones. A lookup over the row's own map takes the place of
 * getenv, so the environment the test runs in has no influence.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace veldir {
namespace {

// One row: the variables that are set, the rule for an unset TERM, then the three expected flags.
// The rows are filled by position, so the order of the fields matters.
struct EnvironmentCase {
  std::map<std::string, std::string> variables;
  bool unsetTermIsPlain;
  bool readOnlyBoard;
  bool noColour;
  bool plainTerminal;
};

TEST(EnvironmentSettings, ComeFromTheirVariables) {
  const std::map<std::string, std::string> xterm = {{"TERM", "xterm"}};
  const EnvironmentCase cases[] = {
      {xterm, true, false, false, false},
      {{{"TERM", "xterm"}, {"VELDIR_READ_ONLY", "1"}}, true, true, false, false},
      // Only "1" is the setting.
      {{{"TERM", "xterm"}, {"VELDIR_READ_ONLY", "0"}}, true, false, false, false},
      {{{"TERM", "xterm"}, {"VELDIR_READ_ONLY", "yes"}}, true, false, false, false},
      {{{"TERM", "xterm"}, {"VELDIR_READ_ONLY", ""}}, true, false, false, false},
      // NO_COLOR counts when it is set and not empty, whatever its value.
      {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, true, false, true, false},
      {{{"TERM", "xterm"}, {"NO_COLOR", "0"}}, true, false, true, false},
      {{{"TERM", "xterm"}, {"NO_COLOR", ""}}, true, false, false, false},
      // TERM: dumb, empty or unset on POSIX systems; on a Windows console only dumb.
      {{{"TERM", "dumb"}}, true, false, false, true},
      {{{"TERM", ""}}, true, false, false, true},
      {{}, true, false, false, true},
      {{{"TERM", "dumb"}}, false, false, false, true},
      {{{"TERM", ""}}, false, false, false, false},
      {{}, false, false, false, false},
      {{{"TERM", "vt100"}}, true, false, false, false},
  };
  for (const EnvironmentCase& c : cases) {
    // A missing name gives null, as getenv does, so the table can tell an unset variable from an
    // empty one. The pointer stays good because the row's map outlives the call.
    const auto lookup = [&c](const char* name) -> const char* {
      const auto found = c.variables.find(name);
      return found == c.variables.end() ? nullptr : found->second.c_str();
    };
    const EnvironmentSettings settings =
        EnvironmentSettings::fromEnvironment(lookup, c.unsetTermIsPlain);
    // The rows share the same expectations, so a failure is labelled with its row, for example
    // "TERM=dumb (POSIX)".
    std::string shown;
    for (const auto& [name, value] : c.variables)
      shown += name + "=" + value + " ";
    SCOPED_TRACE(shown + (c.unsetTermIsPlain ? "(POSIX)" : "(Windows)"));
    EXPECT_EQ(settings.readOnlyBoard, c.readOnlyBoard);
    EXPECT_EQ(settings.noColour, c.noColour);
    EXPECT_EQ(settings.plainTerminal, c.plainTerminal);
  }
}

}  // namespace
}  // namespace veldir
