#pragma once

#include <string>
#include <vector>

#include "console/byte_sink.h"
#include "console/clock.h"
#include "console/file_system.h"

namespace veldir {

/// veldir-explain: for every base of uploads.dat, why veldir lists it or hides it. Run where
/// veldir runs (status.dat in the current directory) with veldir's options; it builds the same
/// reference user, evaluates each access condition through veldir's own evaluator and shows
/// every step, opens a visible base's directory file as veldir's counting pass does, and ends
/// with the totals. "--help" and "--version" answer on output; an argument that is neither
/// veldir-explain's nor an option veldir knows (see ExplainArguments) gets the usage on errors.
/// Writes the report to output, messages to errors; creates and writes no file. Returns 0, 2 for
/// a refused argument, or 1 when status.dat, uploads.dat or the output fails.
int runExplain(const std::vector<std::string>& arguments, FileSystem& files, const Clock& clock,
               ByteSink& output, ByteSink& errors);

}  // namespace veldir
