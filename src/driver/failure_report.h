#pragma once

#include <string>
#include <string_view>

#include "console/run_end.h"

namespace veldir {

/// "Runtime error NNN at SSSS:OOOO.": the code as three decimal digits, the site in
/// upper-case hexadecimal. No line end.
std::string runtimeFailureText(int code, CallSite site);

/// "** " and the message, the whole line held to 255 characters. No line end.
std::string fatalErrorText(std::string_view message);

}  // namespace veldir
