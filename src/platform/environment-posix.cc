/*
 * Reads the settings through getenv, with an unset or empty TERM meaning a plain terminal.
 */
#include <cstdlib>

#include "platform/environment.h"

namespace veldir {

EnvironmentSettings processEnvironmentSettings() {
  return EnvironmentSettings::fromEnvironment([](const char* name) { return std::getenv(name); },
                                              true);
}

}  // namespace veldir
