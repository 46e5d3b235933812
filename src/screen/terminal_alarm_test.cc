/*
 * Runs the real alarm thread against the steady clock and counts its rings in an object shared
 * with the test. That object is declared before the alarm, whose destructor joins the thread, so
 * no ring can outlive it. A ring that should come is polled for; one that should not come is given
 * some time to appear.
 */
#include "screen/terminal_alarm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace veldir {
namespace {

using namespace std::chrono_literals;

/// Counts the rings, and notes whether each came on another thread.
struct Rings {
  std::atomic<int> count{0};
  std::atomic<bool> elsewhere{true};
  std::thread::id main = std::this_thread::get_id();

  void ring() {
    // Cleared before the count goes up, so a test that has seen the ring counted also sees the
    // flag.
    if (std::this_thread::get_id() == main) elsewhere = false;
    ++count;
  }
  /// Waits up to two seconds for count to reach n.
  bool reach(int n) const {
    for (int i = 0; i < 200 && count < n; ++i)
      std::this_thread::sleep_for(10ms);
    return count >= n;
  }
};

TEST(ThreadAlarmTest, RingsOnceOnAThreadOfItsOwn) {
  Rings rings;
  ThreadAlarm alarm([&] { rings.ring(); });
  alarm.set(5);
  EXPECT_TRUE(rings.reach(1));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(rings.count, 1);
  EXPECT_TRUE(rings.elsewhere);
  alarm.set(1);
  EXPECT_TRUE(rings.reach(2)) << "set again after a ring";
}

TEST(ThreadAlarmTest, LaterSetReplacesAnEarlierOne) {
  Rings rings;
  ThreadAlarm alarm([&] { rings.ring(); });
  alarm.set(60 * 1000);
  // The first time is a minute off, so a ring within two seconds can only come from this one.
  alarm.set(5);
  EXPECT_TRUE(rings.reach(1));
}

TEST(ThreadAlarmTest, StoppedAlarmNeverRings) {
  Rings rings;
  ThreadAlarm alarm([&] { rings.ring(); });
  alarm.set(30);
  alarm.stop();
  alarm.set(1);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(rings.count, 0);
}

TEST(ThreadAlarmTest, RingFromSignalRingsAtOnceFromAnyThread) {
  Rings rings;
  ThreadAlarm alarm([&] { rings.ring(); });
  alarm.set(60 * 1000);
  std::thread([] { ThreadAlarm::ringFromSignal(); }).join();
  EXPECT_TRUE(rings.reach(1));
  EXPECT_TRUE(rings.elsewhere);
  alarm.stop();
  ThreadAlarm::ringFromSignal();  // a stopped alarm takes no ring
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(rings.count, 1);
}

}  // namespace
}  // namespace veldir
