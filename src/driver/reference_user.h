#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "listing/run.h"
#include "platform/clock.h"

namespace veldir {

/// The reference caller start-up builds, before any option: SL and DSL, age, sex and the
/// connection's speed (no AR or letter flags, no points). --help names them from here.
inline constexpr std::uint8_t kStartupLevel = 50;
inline constexpr std::int16_t kStartupAge = 20;
inline constexpr char kStartupSex = 'M';
inline constexpr std::string_view kStartupSpeed = "2400";

/// The birth date mm/dd/yy of someone of the given age today: today's month and day, and the
/// two-digit year of today minus the age (a negative one-digit year keeps its minus sign).
ShortString<8> birthDateForAge(std::int16_t age, const Clock& clock);

/// Gives the reference user, the caller state and the extended-descriptions switch their
/// start-up values: SL 50, DSL 50, age 20, sex "M", no flags, speed "2400", started now.
void buildReferenceUser(Run& run);

/// Applies one option, its letter in either case and the characters after it as its value:
/// -a adds AR flags, -d and -s set the DSL and SL, -o the age, -v hides extended
/// descriptions. Every other letter is accepted and changes nothing.
void applyOption(Run& run, char letter, std::string_view value);

}  // namespace veldir
