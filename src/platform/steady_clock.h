#pragma once

#include <cstdint>

namespace veldir {

/// A clock that only moves forward, whatever is done to the time of day: it measures how long
/// something has lasted, in nanoseconds from a start of its own. Abstract so tests fix it:
/// SystemSteadyClock is the machine's, FixedSteadyClock the one tests move by hand.
class SteadyClock {
 public:
  virtual ~SteadyClock() = default;
  virtual std::int64_t nanoseconds() const = 0;
};

/// The machine's monotonic clock (std::chrono::steady_clock).
class SystemSteadyClock : public SteadyClock {
 public:
  std::int64_t nanoseconds() const override;
};

/// A steady clock that stands where it is until it is moved on.
class FixedSteadyClock : public SteadyClock {
 public:
  std::int64_t nanoseconds() const override { return now_; }
  void advance(std::int64_t nanoseconds) { now_ += nanoseconds; }

 private:
  std::int64_t now_ = 0;
};

}  // namespace veldir
