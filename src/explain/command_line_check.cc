/*
 * Predicts how a command line would be taken, by querying file status and access rights and by
 * reading the text of options; no file is opened or created here. The list file is judged by what
 * stands under its name, or by its folder when nothing does. Later arguments go through
 * checkArgument, which trusts the caller's word on whether each is an option or a prefile. The
 * results are plain records whose reason texts are worded to follow the file's name.
 */
#include "explain/command_line_check.h"

#include <optional>

#include "platform/file_result.h"

namespace veldir {

namespace {

/// The folder a typed name is made in: the part before its last "/", "." for a bare name.
std::string folderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  // "lists/new.txt" gives "lists". A slash at index 0, as in "/new.txt", is kept, since cutting
  // before it would leave an empty name instead of the root.
  return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

ListFileCheck checkListFile(FileSystem& files, const std::string& name) {
  ListFileCheck check;
  check.name = name;
  // An existing name is settled here by its own kind and write access; its folder is not
  // consulted.
  if (const std::optional<FileStatus> status = files.status(name)) {
    if (status->isFolder) {
      check.verdict = ListFileCheck::Verdict::kCannotMake;
      check.reason = "is a folder";
    } else if (files.checkAccess(name, AccessWanted::kWrite) != kFileOk) {
      check.verdict = ListFileCheck::Verdict::kCannotMake;
      check.reason = "may not be written";
    } else {
      check.verdict = ListFileCheck::Verdict::kReplaced;
    }
    return check;
  }
  const std::string folder = folderOf(name);
  const std::optional<FileStatus> status = files.status(folder);
  // Failure is assumed first, so each branch below adds just its reason, and the last one alone
  // turns the verdict to kCreated.
  check.verdict = ListFileCheck::Verdict::kCannotMake;
  if (!status) {
    check.reason = "would be made in \"" + folder + "\", which is missing";
  } else if (!status->isFolder) {
    check.reason = "would be made in \"" + folder + "\", which is not a folder";
  } else if (files.checkAccess(folder, AccessWanted::kWrite) != kFileOk) {
    check.reason = "would be made in \"" + folder + "\", which may not be written";
  } else {
    check.verdict = ListFileCheck::Verdict::kCreated;
  }
  return check;
}

namespace {

/// A prefile as copyPrefile would meet it: opened for reading, a folder passed over.
ArgumentCheck checkPrefile(FileSystem& files, const std::string& name) {
  // The default use, kCopied, stands unless a branch below finds a reason to skip the prefile.
  ArgumentCheck check;
  check.argument = name;
  const std::optional<FileStatus> status = files.status(name);
  if (!status) {
    check.use = ArgumentCheck::Use::kSkipped;
    check.reason = "is missing";
  } else if (status->isFolder) {
    check.use = ArgumentCheck::Use::kSkipped;
    check.reason = "is a folder";
  } else if (files.checkAccess(name, AccessWanted::kRead) != kFileOk) {
    check.use = ArgumentCheck::Use::kSkipped;
    check.reason = "may not be read";
  }
  return check;
}

/// What an option changes, by its letter as veldir reads it (applyOption).
std::string optionEffect(char letter) {
  switch (letter) {
    case 'a':
      return "adds AR flags";
    case 'd':
      return "sets the DSL";
    case 'o':
      return "sets the age";
    case 's':
      return "sets the SL";
    case 'v':
      return "leaves extended descriptions out";
    default:
      return "changes nothing";
  }
}

ArgumentCheck checkOption(const std::string& argument) {
  ArgumentCheck check;
  check.argument = argument;
  check.use = ArgumentCheck::Use::kOption;
  const char letter = argument[1];
  // "/S20" gives 's': 'S' is 18 past 'A', and so is 's' past 'a'. Other characters stay as they
  // are.
  check.letter = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  // Long names are matched first and in exact case, because their second character is '-', which
  // optionEffect would report as changing nothing. "--HTML", or "--title" without its "=", ends up
  // there.
  check.effect = argument == "--utf8"               ? "writes the list as UTF-8 text"
                 : argument == "--html"             ? "writes the list as a web page"
                 : argument.starts_with("--title=") ? "titles the web page and the JSON document"
                 : argument.starts_with("--history=")
                     ? "keeps the history of when each file was first listed"
                 : argument.starts_with("--new=") ? "lists only the files first listed lately"
                                                  : optionEffect(check.letter);
  return check;
}

}  // namespace

ArgumentCheck checkArgument(FileSystem& files, const std::string& argument, bool isOption) {
  return isOption ? checkOption(argument) : checkPrefile(files, argument);
}

}  // namespace veldir
