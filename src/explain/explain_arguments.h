#pragma once

#include <string>
#include <vector>

namespace veldir {

/// What veldir-explain's command line asks for. Its own arguments are "--json", "--help" and
/// "--version"; every other argument must be an option veldir knows: led by "-" or "/", with
/// one of the letters of veldir's usage screen (a, d, o, s, v, u, n, r, in either case) and any
/// value. veldir itself takes any letter and ignores the others, so "-x", "-json" or "--JSON"
/// are most likely typing errors here, and are refused.
struct ExplainArguments {
  enum class Request {
    kReport,   ///< the report, built from the options
    kHelp,     ///< the usage, on standard output
    kVersion,  ///< the program's name and version
    kRefused,  ///< refusedArgument is no argument of veldir-explain's
  };
  Request request = Request::kReport;
  bool json = false;
  /// The options that shape the reference user (a, d, o, s, v), in command-line order.
  std::vector<std::string> options;
  /// The options veldir accepts and ignores (u, n, r), as typed, for the report to name.
  std::vector<std::string> ignored;
  std::string refusedArgument;
};

/// Reads the arguments in order; the first "--help", "--version" or refused argument decides.
ExplainArguments readExplainArguments(const std::vector<std::string>& arguments);

}  // namespace veldir
