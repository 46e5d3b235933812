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
/// with the totals. Every argument is an option or "--json"; anything else gets the usage and
/// exit code 1. Writes the report to output, messages to errors; creates and writes no file.
/// Returns 0, or 1 when an argument, status.dat, uploads.dat or the output fails.
int runExplain(const std::vector<std::string>& arguments, FileSystem& files, const Clock& clock,
               ByteSink& output, ByteSink& errors);

}  // namespace veldir
