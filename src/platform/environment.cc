/*
 * Turns three environment variables into settings through a lookup the caller supplies, so a table
 * can stand in for the real environment.
 */
#include "platform/environment.h"

#include <string_view>

namespace veldir {

EnvironmentSettings EnvironmentSettings::fromEnvironment(
    const std::function<const char*(const char*)>& lookup, bool unsetTermIsPlain) {
  // Null becomes an empty view, so the tests below treat unset and empty variables alike.
  const auto value = [&lookup](const char* name) -> std::string_view {
    const char* found = lookup(name);
    return found == nullptr ? std::string_view() : std::string_view(found);
  };
  EnvironmentSettings settings;
  settings.readOnlyBoard = value("VELDIR_READ_ONLY") == "1";
  settings.noColour = !value("NO_COLOR").empty();
  const std::string_view term = value("TERM");
  settings.plainTerminal = term == "dumb" || (unsetTermIsPlain && term.empty());
  return settings;
}

}  // namespace veldir
