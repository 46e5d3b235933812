/*
 * Reads the signal mask of the alarm's thread from inside the ring and passes it to the test's
 * thread, which polls for it.
 */
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "screen/terminal_alarm.h"

namespace veldir {
namespace {

using namespace std::chrono_literals;

TEST(ThreadAlarmPosixTest, RingsOnAThreadWithTheInterruptBlocked) {
  std::atomic<int> blocked{-1};
  ThreadAlarm alarm([&] {
    sigset_t mask;
    // With a null set this only reads the mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    blocked = sigismember(&mask, SIGINT);
  });
  alarm.set(1);
  for (int i = 0; i < 200 && blocked < 0; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(blocked, 1) << "SIGINT must reach the main thread, never the alarm's";
}

}  // namespace
}  // namespace veldir
