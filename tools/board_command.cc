/*
 * Runs the command line tool: picks the synthetic or the description mode, checks the arguments,
 * writes the board and turns the outcome into an exit code. The helpers report problems by
 * throwing: UsageError for a bad command line, a std::exception for trouble with files or the
 * description. runBoardCommand catches both, so the message format and the codes 1 and 2 are
 * decided in one place.
 */
#include "board_command.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "board_builder.h"
#include "description_lexer.h"

namespace veldir {
namespace {

// Printed through data() as a C string, which works because the view covers a whole literal with
// its closing zero.
constexpr std::string_view kUsage =
    "usage: veldir-board DESCRIPTION FOLDER\n"
    "       veldir-board --synthetic BASES ENTRIES FOLDER [--seed N] [--verbose-share X]\n"
    "                    [--hidden-share X] [--data-path PATH]\n"
    "Writes a board's data files into FOLDER: the board a description file describes\n"
    "(- reads it from standard input), or a synthetic board of BASES file bases holding\n"
    "ENTRIES files in all, X of the files with extended descriptions (default 0.1) and X of\n"
    "the bases hidden from the default caller (default 0.2), under the data path PATH\n"
    "(default data/; \"\\\" in it is written as \"/\").\n";

/// A command line that cannot be run: the message goes out with the usage, exit code 2.
struct UsageError {
  std::string message;
};

// fread returns 0 both at the end of the file and on an error; ferror tells the two apart. On
// failure, text holds what was read up to then.
bool readAll(std::FILE* file, std::string& text) {
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  return std::ferror(file) == 0;
}

std::string readDescription(const std::string& name, std::FILE* in) {
  std::string text;
  if (name == "-") {
    if (!readAll(in, text)) throw std::runtime_error("cannot read standard input");
    return text;
  }
  // Binary mode keeps the bytes as they are on systems that translate line ends in text mode.
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr)
    throw std::runtime_error("cannot open " + name + ": " + std::strerror(errno));
  const bool read = readAll(file, text);
  // Saved before fclose, which may change errno; the file is closed first so that the throw below
  // does not leak it.
  const int error = errno;
  std::fclose(file);
  if (!read) throw std::runtime_error("cannot read " + name + ": " + std::strerror(error));
  return text;
}

// The text is quoted in the message as typed, and max is inclusive.
std::int64_t wholeNumber(const std::string& what, const std::string& text, std::int64_t max) {
  const std::optional<std::int64_t> value = readDescriptionNumber(text);
  if (!value || *value < 0 || *value > max) {
    throw UsageError{what + " must be a whole number from 0 to " + std::to_string(max) + ", not '" +
                     text + "'"};
  }
  return *value;
}

double share(const std::string& what, const std::string& text) {
  double value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "0.5x" parses as 0.5 but stops at the x. The range test is
  // written as a negated "inside" so that NaN, for which both comparisons are false, is refused
  // too.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= 0 && value <= 1)) {
    throw UsageError{what + " must be a number from 0 to 1, not '" + text + "'"};
  }
  return value;
}

int runSynthetic(const std::vector<std::string>& args, std::FILE* out) {
  SyntheticBoardOptions options;
  std::vector<std::string> positional;
  // Starts at 1 because args[0] is --synthetic itself. Options and positional arguments may be
  // mixed in any order.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      positional.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
    // Steps over the value, so the loop does not take it for a positional argument; a value that
    // itself starts with "--" is accepted as one.
    const std::string& value = args[++i];
    if (arg == "--seed") {
      options.seed = static_cast<std::uint64_t>(
          wholeNumber(arg, value, std::numeric_limits<std::int64_t>::max()));
    } else if (arg == "--verbose-share") {
      options.verboseShare = share(arg, value);
    } else if (arg == "--hidden-share") {
      options.hiddenShare = share(arg, value);
    } else if (arg == "--data-path") {
      options.dataPath = value;
    } else {
      throw UsageError{"unknown option " + arg};
    }
  }
  if (positional.size() != 3) throw UsageError{"--synthetic needs BASES ENTRIES FOLDER"};
  options.bases =
      static_cast<int>(wholeNumber("BASES", positional[0], std::numeric_limits<int>::max()));
  options.entries = wholeNumber("ENTRIES", positional[1], std::numeric_limits<std::int64_t>::max());
  // Multiplied as 64-bit, since the product of two ints could overflow. One base allows 32767
  // entries, so 1 and 40000 are refused; no bases allow only 0 entries.
  if (options.entries > std::int64_t{options.bases} * 32767) {
    throw UsageError{"ENTRIES may be at most 32767 times BASES"};
  }
  const SyntheticBoardSummary summary = writeSyntheticBoard(options, positional[2]);
  std::fprintf(out, "bases %d (hidden %d), entries %lld (visible %lld), verbose records %lld\n",
               summary.bases, summary.hiddenBases, static_cast<long long>(summary.entries),
               static_cast<long long>(summary.visibleEntries),
               static_cast<long long>(summary.verboseRecords));
  return 0;
}

int runDescription(const std::vector<std::string>& args, std::FILE* in) {
  // A lone "-" means standard input and is let through; other first arguments with a leading dash
  // are treated as mistyped options. The size is tested first, so args[0] is read only when it
  // exists.
  if (args.size() != 2 || (args[0].starts_with("-") && args[0] != "-")) {
    throw UsageError{args.size() != 2 ? "expected DESCRIPTION FOLDER"
                                      : "unknown option " + args[0]};
  }
  const std::string text = readDescription(args[0], in);
  BoardSpec board;
  try {
    board = parseBoardDescription(text);
  } catch (const BoardDescriptionError& error) {
    throw std::runtime_error((args[0] == "-" ? "<stdin>" : args[0]) + ": " + error.what());
  }
  writeBoard(board, args[1]);
  return 0;
}

}  // namespace

int runBoardCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out,
                    std::FILE* err) {
  // Help counts only as the sole argument; it goes to out with code 0, while the usage after a
  // mistake goes to err.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage.data(), out);
    return 0;
  }
  try {
    if (!args.empty() && args[0] == "--synthetic") return runSynthetic(args, out);
    return runDescription(args, in);
  } catch (const UsageError& error) {
    std::fprintf(err, "veldir-board: %s\n%s", error.message.c_str(), kUsage.data());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(err, "veldir-board: %s\n", error.what());
    return 1;
  }
}

}  // namespace veldir
