#pragma once

#include <atomic>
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

/// Rings by calling a function on a thread of its own, started at construction. Where no thread
/// can be started it never rings, and a held frame shows at the next console call or at the
/// final frame. On POSIX systems (terminal_alarm-posix.cc) the thread has every signal blocked
/// but those of a fault, so that SIGINT, SIGTERM and the rest reach the program's main thread (a
/// read blocked there must see the interrupt), and it waits in poll on a pipe, which set, stop
/// and ringFromSignal write to. On Windows (terminal_alarm-win32.cc), where the console's events
/// come on a thread of their own, it waits on a condition variable.
class ThreadAlarm : public FrameAlarm {
 public:
  explicit ThreadAlarm(std::function<void()> ring);
  ~ThreadAlarm() override;
  ThreadAlarm(const ThreadAlarm&) = delete;
  ThreadAlarm& operator=(const ThreadAlarm&) = delete;

  void set(std::int64_t milliseconds) override;
  void stop() override;

  /// Rings the ThreadAlarm that exists now (a program has one at most) as soon as its thread
  /// can, whatever it is set for; nothing when there is none or it is stopped. Async-signal-safe,
  /// for the handlers of SIGCONT and SIGWINCH; on Windows safe from any thread, the console's
  /// event thread included.
  static void ringFromSignal() noexcept;

 private:
  void run();
  /// Makes the thread look at its state again; async-signal-safe.
  void wake() noexcept;

  std::function<void()> ring_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  bool stopping_ = false;
  std::atomic<bool> rungBySignal_{false};
  int wakeRead_ = -1;  // the wake pipe (POSIX)
  int wakeWrite_ = -1;
  std::condition_variable wakeUp_;  // what the thread waits on (Windows)
  std::thread thread_;
};

}  // namespace veldir
