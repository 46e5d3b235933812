#pragma once

// The name a table's case gives a parameterised test.

#include <cctype>
#include <string>

namespace veldir::testing {

/// A case's description as a test name: every character but letters and digits becomes "_".
inline std::string caseIdentifier(std::string text) {
  for (char& c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return text;
}

}  // namespace veldir::testing
