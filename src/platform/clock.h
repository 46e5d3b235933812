#pragma once

namespace veldir {

/// A calendar date as the console's clock gives it; dayOfWeek is 0 (Sunday) to 6 (Saturday).
struct CalendarDate {
  int year = 1989;
  int month = 8;
  int day = 27;
  int dayOfWeek = 0;
};

/// A time of day as the console's clock gives it: hour 0-23, minute, second, hundredths.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

/// The local date and time read at once, with how far local time is then ahead of universal
/// time, in minutes (negative west of Greenwich): a moment that can be written with its offset.
struct LocalMoment {
  CalendarDate date;
  TimeOfDay time;
  int utcOffsetMinutes = 0;
};

/// The local date and time. Abstract so tests fix it: SystemClock is the real one, FixedClock
/// the one tests and fuzzers use.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate currentDate() const = 0;
  virtual TimeOfDay currentTime() const = 0;
  /// The date, the time and the offset from universal time, from one reading of the clock.
  virtual LocalMoment now() const = 0;
};

/// The machine's local time.
class SystemClock : public Clock {
 public:
  CalendarDate currentDate() const override;
  TimeOfDay currentTime() const override;
  LocalMoment now() const override;
};

/// A clock that shows what it was set to until it is set again.
class FixedClock : public Clock {
 public:
  FixedClock() = default;
  FixedClock(CalendarDate date, TimeOfDay time) : date_(date), time_(time) {}
  void set(CalendarDate date, TimeOfDay time) {
    date_ = date;
    time_ = time;
  }
  void setTime(TimeOfDay time) { time_ = time; }
  /// Minutes ahead of universal time; 0 unless set.
  void setUtcOffset(int minutes) { utcOffsetMinutes_ = minutes; }
  CalendarDate currentDate() const override { return date_; }
  TimeOfDay currentTime() const override { return time_; }
  LocalMoment now() const override { return {date_, time_, utcOffsetMinutes_}; }

 private:
  CalendarDate date_;
  TimeOfDay time_;
  int utcOffsetMinutes_ = 0;
};

}  // namespace veldir
