#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "common/time_of_day.h"

namespace veldir {

/// The connection and time values the access tests read besides the user record. Set once at
/// start-up; the evaluator only reads them. The allowance and the "V" thresholds are never
/// assigned by start-up and stay 0.
struct CallerState {
  ShortString<6> connectionSpeed = ShortString<6>("2400");
  std::uint8_t thresholdSl = 0;
  std::uint8_t thresholdDsl = 0;
  std::int16_t allowanceMinutes = 0;
  double addedTime1 = 0;
  double addedTime2 = 0;
  double usedTime = 0;
  ClockStamp startStamp;
};

}  // namespace veldir
