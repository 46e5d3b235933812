/*
 * Formats a moment with one snprintf call, printing the offset's sign apart from its digits.
 */
#include "common/moment_text.h"

#include <cstdio>
#include <cstdlib>

namespace veldir {

std::string isoDateTime(const LocalMoment& moment) {
  // Dividing -30 by 60 gives 0 and loses the sign, hence the absolute value.
  const int offset = std::abs(moment.utcOffsetMinutes);
  char text[64];
  const int length = std::snprintf(
      text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", moment.date.year,
      moment.date.month, moment.date.day, moment.time.hour, moment.time.minute, moment.time.second,
      moment.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace veldir
