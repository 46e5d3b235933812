#include "listing/base_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board_records.h"
#include "listing/call_sites.h"
#include "platform/interrupt.h"
#include "support/memory_file.h"

namespace veldir {
namespace {

/// uploads.dat with a base of each name.
std::string uploadsOf(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names)
    bytes += encodeBaseRecord(BaseSpec{.name = name, .fileName = name});
  return bytes;
}

/// What a walk over uploads.dat met: the bases' names, then how it ended.
struct Walked {
  std::vector<std::string> names;
  int failure = 0;                    // the quiet walk's failure()
  std::optional<RuntimeFailure> end;  // what ended the run, for a walk that ends it
};

Walked walk(const std::shared_ptr<MemoryFileState>& state, BaseWalk::Failures failures,
            const Interrupt& interrupt) {
  RecordFile uploads(std::make_unique<MemoryFile>(state), kFileBaseRecordSize);
  BaseWalk walk(uploads, interrupt, failures);
  Walked walked;
  try {
    while (walk.next())
      walked.names.push_back(walk.base().name.str());
  } catch (const RuntimeFailure& failure) {
    walked.end = failure;
  }
  walked.failure = walk.failure();
  return walked;
}

/// The walk of the scan ends the run where uploads.dat fails it; the guard's quiet walk ends
/// there, says why, and keeps the bases it read.
TEST(BaseWalk, EndsTheRunOrOnlyItselfWhereUploadsFails) {
  struct Case {
    const char* name;
    std::string bytes;
    int readError;
    int sizeError;
    std::vector<std::string> bases;
    int code;  // 0 where the walk reaches the last base
    CallSite site;
  };
  const std::string three = uploadsOf({"One", "Two", "Three"});
  const Case cases[] = {
      {"three bases", three, 0, 0, {"One", "Two", "Three"}, 0, {}},
      {"a partial record at the end", three + "partial", 0, 0, {"One", "Two", "Three"}, 0, {}},
      {"empty: record 0 is read before the first end test", "", 0, 0, {}, 100, sites::kBaseRead},
      {"a read that fails", three, EIO, 0, {}, EIO, sites::kBaseRead},
      {"a size query that fails", three, 0, EIO, {"One"}, EIO, sites::kBaseCount},
  };
  ManualInterrupt interrupt;
  for (const Case& c : cases) {
    const auto state = std::make_shared<MemoryFileState>();
    state->bytes = c.bytes;
    state->readError = c.readError;
    state->sizeError = c.sizeError;

    const Walked loud = walk(state, BaseWalk::Failures::kEndTheRun, interrupt);
    EXPECT_EQ(loud.names, c.bases) << c.name;
    EXPECT_EQ(loud.failure, 0) << c.name;
    EXPECT_EQ(loud.end.has_value(), c.code != 0) << c.name;
    if (loud.end) {
      EXPECT_EQ(loud.end->code(), c.code) << c.name;
      EXPECT_EQ(loud.end->site(), c.site) << c.name;
    }

    const Walked quiet = walk(state, BaseWalk::Failures::kEndTheWalk, interrupt);
    EXPECT_EQ(quiet.names, c.bases) << c.name;
    EXPECT_EQ(quiet.failure, c.code) << c.name;
    EXPECT_FALSE(quiet.end.has_value()) << c.name;
  }
}

TEST(BaseWalk, TheInterruptEndsTheRunInEitherWalk) {
  const auto state = std::make_shared<MemoryFileState>();
  state->bytes = uploadsOf({"One"});
  ManualInterrupt interrupt;
  interrupt.request();
  for (const auto failures : {BaseWalk::Failures::kEndTheRun, BaseWalk::Failures::kEndTheWalk}) {
    EXPECT_THROW(walk(state, failures, interrupt), Interrupted);
  }
}

}  // namespace
}  // namespace veldir
