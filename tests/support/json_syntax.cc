/*
 * Runs the full parser and keeps only its error text.
 */
#include "support/json_syntax.h"

#include "support/json_value.h"

namespace veldir::testing {

std::string jsonSyntaxError(std::string_view text) {
  return parseJson(text).error;
}

}  // namespace veldir::testing
