#pragma once

#include <string>
#include <vector>

namespace veldir {

/// The lines for standard error that name a sysop's slips on a command line, which is read as
/// it always is: a list file (the first argument) named like an option or a list form, with how
/// the command line reads; a later argument that changes nothing though it looks like an option
/// or a form (--HTML, -html, --htm, -x, --help after the list file); and a number option whose
/// value holds no number (-sl30 sets SL to 0). The arguments veldir takes are those of
/// known_arguments.h; -u, -n and -r, which the usage screen lists, get no line. None for a
/// command line without a slip. Not for --help, /? or --version alone, which are answered.
std::vector<std::string> commandLineNotes(const std::vector<std::string>& arguments);

}  // namespace veldir
