#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace veldir {

/// Rings once, a given time after it is set, on a thread of its own: the terminal output uses it
/// to show a frame that the throttle held back while the program makes no console call (a long
/// counting pass, a write that blocks). Abstract so tests can ring it by hand; ThreadAlarm is
/// the real one.
class FrameAlarm {
 public:
  virtual ~FrameAlarm() = default;
  /// Rings about milliseconds from now; replaces a time set before and not yet rung.
  virtual void set(std::int64_t milliseconds) = 0;
  /// Once this returns, the alarm is not ringing and never rings again.
  virtual void stop() = 0;
};

/// Rings by calling a function on a thread that it starts at the first set. The thread has every
/// signal blocked, so SIGINT, SIGTERM and SIGHUP still reach the program's main thread (a read
/// blocked there must see the interrupt). Where no thread can be started it never rings.
class ThreadAlarm : public FrameAlarm {
 public:
  explicit ThreadAlarm(std::function<void()> ring) : ring_(std::move(ring)) {}
  ~ThreadAlarm() override { stop(); }
  ThreadAlarm(const ThreadAlarm&) = delete;
  ThreadAlarm& operator=(const ThreadAlarm&) = delete;

  void set(std::int64_t milliseconds) override;
  void stop() override;

 private:
  void run();

  std::function<void()> ring_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace veldir
