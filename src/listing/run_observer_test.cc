/*
 * Checks goOnPast with and without an observer on the run. Each step of a table is run twice, on a
 * fresh EmptyRun each time: unwatched, where a RunEnd must reach the caller, then watched, where
 * the call must return false and the recording observer must hold the end's text. An interrupt is
 * tested apart, since it must get through even when watched.
 */
#include "listing/run_observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/console.h"
#include "support/memory_file_system.h"
#include "support/memory_list_file_probe.h"
#include "support/recording_run_observer.h"

namespace veldir {
namespace {

/// A run context on an empty file system in memory, with no screen.
struct EmptyRun {
  NoOutput output;
  // Members are initialised in this order: console takes output, probe takes files, and run refers
  // to the others, so it stays last.
  Console console{output};
  FixedClock clock;
  FixedSteadyClock steadyClock;
  testing::MemoryFileSystem files;
  testing::MemoryListFileProbe probe{files};
  Run run{Platform{console, clock, steadyClock, files, probe}};
};

TEST(GoOnPast, UnwatchedPassesTheEndOnAndWatchedTellsItAndGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> step;
    bool goesThrough;
    std::string told;  // what a watched run tells of it; none for a step that goes through
  };
  const Case cases[] = {
      {"a step that goes through", [] {}, true, ""},
      {"a failed operation",
       [] {
         // The site's second number is told in hexadecimal, so 0x34 appears as 34 in the expected
         // text.
         failOperation(5, CallSite{2, 0x34});
       },
       false, "end directory file: failure 5 at 2:34"},
      {"a fatal report", [] { fatalError("Error opening \"uploads.dat\""); }, false,
       "end directory file: fatal Error opening \"uploads.dat\""},
      {"an end after a message", [] { endRun(1, "STATUS.DAT: File not found."); }, false,
       "end directory file: ended 1 STATUS.DAT: File not found."},
  };
  for (const Case& c : cases) {
    EmptyRun unwatched;
    if (c.goesThrough) {
      EXPECT_TRUE(goOnPast(unwatched.run, RunFile::kDirectory, c.step)) << c.what;
    } else {
      EXPECT_THROW(goOnPast(unwatched.run, RunFile::kDirectory, c.step), RunEnd) << c.what;
    }

    EmptyRun watched;
    testing::RecordingRunObserver observer;
    watched.run.observer = &observer;
    // No exception: the watched run goes on after the step, whatever it met.
    EXPECT_EQ(goOnPast(watched.run, RunFile::kDirectory, c.step), c.goesThrough) << c.what;
    // Comparing the whole vector also catches an end told twice, or anything told of a step that
    // went through.
    EXPECT_EQ(observer.told,
              c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told})
        << c.what;
  }
}

TEST(GoOnPast, AnInterruptEndsAWatchedRunAllTheSame) {
  EmptyRun watched;
  testing::RecordingRunObserver observer;
  watched.run.observer = &observer;
  EXPECT_THROW(goOnPast(watched.run, RunFile::kUploads, [] { throw Interrupted(); }), Interrupted);
  // goOnPast rethrows an interrupt before it reaches stepWouldEnd, so nothing is recorded.
  EXPECT_TRUE(observer.told.empty());
}

}  // namespace
}  // namespace veldir
