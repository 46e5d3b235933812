#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veldir {

/// veldir's own command line, where veldir-explain is given one: its list file and every
/// argument after it, in order (options and prefiles as veldir tells them apart).
struct VeldirCommandLine {
  std::string listFile;
  std::vector<std::string> later;
};

/// What veldir-explain's command line asks for. Its own arguments are "--json", "--help" and
/// "--version", which may stand anywhere. The others are either veldir's whole command line
/// (the first of them not an option: the list file, then prefiles and options, each taken as
/// veldir takes it), or options alone, led by "-" or "/", each with one of the letters of
/// veldir's usage screen (a, d, o, s, v, u, n, r, in either case) and any value. veldir itself
/// takes any letter and ignores the others, so in options alone "-x", "-json" or "--JSON" are
/// most likely typing errors, and are refused, as is a file name after an option.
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
  /// The options veldir accepts and ignores (u, n, r, and, in veldir's whole command line, any
  /// other letter), as typed, for the report to name.
  std::vector<std::string> ignored;
  /// veldir's command line, where one is given.
  std::optional<VeldirCommandLine> commandLine;
  std::string refusedArgument;
};

/// Reads the arguments in order; the first "--help", "--version" or refused argument decides.
ExplainArguments readExplainArguments(const std::vector<std::string>& arguments);

}  // namespace veldir
