#pragma once

// The reference user the access tests evaluate conditions for.

#include "common/user_record.h"

namespace veldir::testing {

/// The reference user as start-up builds it without options: SL 50, DSL 50, sex "M", no points
/// and no flags; the birth date 06/15/04 gives age 20 on Saturday 15 June 2024.
inline UserRecord startUpUser() {
  UserRecord user;
  user.birthDate = "06/15/04";
  user.sex = 'M';
  user.sl = 50;
  user.dsl = 50;
  return user;
}

}  // namespace veldir::testing
