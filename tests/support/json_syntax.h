#pragma once

#include <string>
#include <string_view>

namespace veldir::testing {

/// Checks that text is one well-formed JSON value (RFC 8259: objects, arrays, strings with
/// their escapes and no raw control character, numbers, true, false, null), white space
/// around it allowed, as parseJson reads it (valid UTF-8, no key twice in an object). Returns
/// "" when it is, else what is wrong and where.
std::string jsonSyntaxError(std::string_view text);

}  // namespace veldir::testing
