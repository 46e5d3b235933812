#include "platform/steady_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace veldir {
namespace {

TEST(SystemSteadyClock, CountsNanosecondsForward) {
  const SystemSteadyClock clock;
  const std::int64_t start = clock.nanoseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::int64_t elapsed = clock.nanoseconds() - start;
  EXPECT_GE(elapsed, 20'000'000);
  EXPECT_LT(elapsed, 20'000'000'000);  // counted in nanoseconds, not in a finer unit
}

}  // namespace
}  // namespace veldir
