#pragma once

#include <cstdint>
#include <string_view>

#include "common/access.h"
#include "common/user_record.h"

namespace veldir {

// The meaning of each test letter of an access condition; the rewriting around them is in
// access.cc.

/// True for the letters whose argument is exactly the one character after them.
bool takesOneCharacter(unsigned char letter);

/// The truth of one test as readTest cut it out: an optional "!", an upper-case letter, and its
/// argument. Letters with no meaning are false, before a "!" inverts them like any other.
bool evaluateTest(std::string_view test, const UserRecord& user, std::int16_t userNumber,
                  const AccessContext& context);

}  // namespace veldir
