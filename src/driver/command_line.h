#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "listing/list_forms.h"
#include "listing/list_writer.h"
#include "listing/run.h"

namespace veldir {

/// Answers a command line that is "--help" (or the DOS form "/?") or "--version" alone, before
/// anything is read: the usage screen and the notes on this program, or the version, and the run
/// ends with exit code 0. Returns on any other command line, whose first argument then names the
/// list file ("--help" followed by more arguments, or "./--help", is a list file as any other
/// name).
void answerHelpOrVersion(Console& console, const std::vector<std::string>& arguments);

/// True when an argument after the first is an option: two characters or more, beginning with
/// "-", or with "/" and holding no other "/" (/s30, /V; /srv/bbs/header.txt is a file name).
/// Every other argument names a prefile.
bool isOption(const std::string& argument);

/// The arguments after the first that name prefiles, in order.
std::vector<std::string> prefileNames(const std::vector<std::string>& arguments);

/// The message of the fatal report when the list file may not be created: "Unable to open
/// output file" and the name, as shown (its first 255 characters), in double quotes.
std::string listFileFailureMessage(const std::string& listFileName);

/// Applies an option argument as the command line does: held as 255 characters, its second
/// character the letter and the rest the value (see applyOption).
void applyOptionArgument(Run& run, const std::string& argument);

/// Forms the names of user.lst, uploads.dat and verbose.dat: dataPath followed by each.
void formDataFileNames(Run& run);

/// The whole of start-up after the status record, not only the reading of the arguments: shows
/// the usage screen and ends the run when there is no argument; forms the data file names; asks
/// the guard whether the first argument may be the list file (listFileWouldReplaceInput,
/// listFileNeverPutInPlace) and creates it; builds the reference user; then applies each later
/// argument in order, an option or a prefile copied into the list file. Returns the list file in
/// the given form (with the title given, where the form shows one; with dates where the run keeps
/// a history), its prefile lines written out. A watched run (Run::observer) creates and copies
/// nothing: the observer judges the list file and is told each later argument, and the list
/// file returned is none.
std::unique_ptr<ListWriter> parseCommandLine(
    Run& run, const std::vector<std::string>& arguments, ListForm form = ListForm::kText,
    const std::optional<std::string>& title = std::nullopt, ListDates dates = ListDates::kNone);

}  // namespace veldir
