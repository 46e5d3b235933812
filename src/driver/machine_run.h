#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/interrupt.h"
#include "replacement/list_file_probe.h"
#include "screen/screen_output.h"
#include "screen/terminal.h"
#include "screen/terminal_render.h"

namespace veldir {

/// The part of the real program that is the same on every system: runs veldir on the machine's
/// files, clock and steady clock with the screen shown through output, the drive variables of the
/// environment, and standard output and standard error known to the guard (the list file may not be
/// either), the guard asking its own questions of the files through listFileProbe. Each system's
/// entry (entry-posix.cc, entry-win32.cc) chooses the output and calls it.
int runOnMachine(const std::vector<std::string>& arguments, ScreenOutput& output,
                 Interrupt& interrupt, const Clock& clock, FileSystem& files,
                 ListFileProbe& listFileProbe, ByteSink& errors);

/// Calls run with the screen drawn live on terminal through out: a TerminalOutput (its colours
/// left out where colours says so), and the alarm that shows a frame held back when no console
/// call follows it. The terminal's own set-up (modes, signal handlers) is the entry's.
int runDrawnLive(const std::function<int(ScreenOutput&)>& run, ByteSink& out, Terminal& terminal,
                 Colours colours);

}  // namespace veldir
