#pragma once

#include <string>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/steady_clock.h"
#include "replacement/list_file_probe.h"

namespace veldir {

/// veldir-explain: whether veldir would list the board, and for every base of uploads.dat why
/// veldir lists it or hides it. Run where veldir runs (status.dat in the current directory) with
/// veldir's options. The board check comes first: every file the run opens, how its name
/// resolved and what veldir's own open made of it, and what veldir would do. Then it builds the
/// same reference user, evaluates each access condition through veldir's own evaluator and
/// shows every step, with what the counting pass makes of a visible base's directory file, and
/// ends with the totals. "--help" and "--version" answer on output; an argument that is neither
/// veldir-explain's nor an option veldir knows (see ExplainArguments) gets the usage on errors.
/// Writes the report to output, messages to errors; creates and writes no file. Returns 0 when
/// veldir would list the board, 1 when it would stop (or the output fails), 2 for a refused
/// argument. The list file is judged as veldir's guard judges it, through listFileProbe.
int runExplain(const std::vector<std::string>& arguments, FileSystem& files,
               ListFileProbe& listFileProbe, const Clock& clock, const SteadyClock& steadyClock,
               ByteSink& output, ByteSink& errors);

}  // namespace veldir
