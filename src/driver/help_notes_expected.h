#pragma once

#include <string>

namespace veldir::testing {

/// What --help writes below the usage screen on this system, in full, for the tests that
/// compare its whole output: help_notes_posix_test.cc and help_notes_win32_test.cc each give
/// their system's.
extern const std::string kExpectedHelpNotes;

}  // namespace veldir::testing
