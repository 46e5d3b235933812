#pragma once

#include <string>
#include <string_view>

#include "files/text_writer.h"
#include "listing/list_writer.h"
#include "listing/listed_history.h"
#include "listing/passed_over.h"
#include "listing/run.h"

namespace veldir {

/// The scan, stage 3 of a run: opens uploads.dat and verbose.dat (either one missing ends the
/// run with a fatal report naming it), counts the entries of every visible base and shows the
/// total, then walks the bases again and writes each visible base's heading and file lines to
/// the list file while the progress display follows along, and closes every file, the list
/// file included. The list is written in the writer's form. The visible bases passed over on the
/// way are noted in passedOver, for the program to name once the run is over. Where history is
/// given (--history), each entry listed is recorded in it (with --new, only the new ones are
/// listed, and counted), the new history is written out before the list's close and put in
/// place right after it. For a run with no observer: a watched run goes through
/// countFileBases.
void scanFileBases(const Run& run, ListWriter& list, PassedOverBases& passedOver,
                   ListedHistory* history = nullptr);

/// scanFileBases into a list file of the board's own text.
void scanFileBases(const Run& run, TextWriter& listFile, PassedOverBases& passedOver);

/// The scan of a run watched by an observer (listing/run_observer.h): the opens of uploads.dat
/// and verbose.dat and the counting pass, told to the observer; nothing is shown or written,
/// and a step that would end the run is told and gone past where the rest can still be told.
/// Where history is given, each base counts what the list would hold of it, as the scan's own
/// counting pass does (with --new, the new entries), and tells it.
void countFileBases(const Run& run, ListedHistory* history = nullptr);

/// The message of the fatal report when uploads.dat or verbose.dat (ownName) does not open:
/// "Error opening" and the name as formed from the data path, in double quotes.
std::string openingFailureMessage(const Run& run, std::string_view ownName);

}  // namespace veldir
