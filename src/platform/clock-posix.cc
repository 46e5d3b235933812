#include <sys/time.h>
#include <time.h>

#include "platform/clock.h"

namespace veldir {

namespace {

struct LocalNow {
  struct tm fields {};
  long microseconds = 0;
};

LocalNow localNow() {
  LocalNow now;
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &now.fields);
  now.microseconds = tv.tv_usec;
  return now;
}

CalendarDate dateOf(const LocalNow& now) {
  return {now.fields.tm_year + 1900, now.fields.tm_mon + 1, now.fields.tm_mday, now.fields.tm_wday};
}

TimeOfDay timeOf(const LocalNow& now) {
  const int second = now.fields.tm_sec > 59 ? 59 : now.fields.tm_sec;  // a leap second
  return {now.fields.tm_hour, now.fields.tm_min, second,
          static_cast<int>(now.microseconds / 10000)};
}

}  // namespace

CalendarDate SystemClock::currentDate() const {
  return dateOf(localNow());
}

TimeOfDay SystemClock::currentTime() const {
  return timeOf(localNow());
}

LocalMoment SystemClock::now() const {
  const LocalNow now = localNow();
  // tm_gmtoff: the seconds local time is ahead of universal time at that moment, summer time
  // included.
  return {dateOf(now), timeOf(now), static_cast<int>(now.fields.tm_gmtoff / 60)};
}

}  // namespace veldir
