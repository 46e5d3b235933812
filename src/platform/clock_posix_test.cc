#include "platform/clock.h"

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace veldir {
namespace {

/// Sets TZ for the test's length and puts the one before back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* before = getenv("TZ")) before_ = before;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (before_) {
      setenv("TZ", before_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> before_;
};

TEST(SystemClockPosixTest, GivesTheLocalMomentWithItsOffsetFromUniversalTime) {
  // POSIX zones count west of Greenwich as positive: "XYZ-5:30" is 5 1/2 hours ahead.
  const struct {
    const char* zone;
    int minutes;
  } cases[] = {{"UTC0", 0}, {"XYZ-5:30", 330}, {"XYZ+3", -180}, {"XYZ+9:45", -585}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const TimeZone zone(c.zone);
    const time_t before = time(nullptr);
    const LocalMoment now = SystemClock().now();
    const time_t after = time(nullptr);
    EXPECT_EQ(now.utcOffsetMinutes, c.minutes);
    // The local moment less its offset is the universal time it was read at.
    struct tm universal {};
    universal.tm_year = now.date.year - 1900;
    universal.tm_mon = now.date.month - 1;
    universal.tm_mday = now.date.day;
    universal.tm_hour = now.time.hour;
    universal.tm_min = now.time.minute;
    universal.tm_sec = now.time.second;
    const time_t read = timegm(&universal) - now.utcOffsetMinutes * 60;
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
    EXPECT_EQ(now.date.dayOfWeek, universal.tm_wday);
  }
}

}  // namespace
}  // namespace veldir
