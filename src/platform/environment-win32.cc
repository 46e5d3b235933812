#include <cstdlib>

#include "platform/environment.h"

namespace veldir {

EnvironmentSettings processEnvironmentSettings() {
  // A console window sets no TERM: only TERM=dumb, set on purpose, asks for the transcript.
  return EnvironmentSettings::fromEnvironment([](const char* name) { return std::getenv(name); },
                                              false);
}

}  // namespace veldir
