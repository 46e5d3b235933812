#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "base/run_end.h"

namespace veldir {

/// A checked call site and what it names for the sysop ("the open of uploads.dat"): a row of the
/// table that the runtime failure report's locations are documented by. Each layer keeps the rows
/// of its own sites; the driver joins them (driver/call_site_table.h).
struct NamedCallSite {
  CallSite site;
  std::string_view what;
};

/// True when no two rows of table name the same site: the check the joined table must pass at
/// compile time, so that a report always names the one operation that failed.
template <std::size_t N>
constexpr bool allSitesDistinct(const std::array<NamedCallSite, N>& table) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (table[i].site == table[j].site) return false;
    }
  }
  return true;
}

/// The rows of the tables, one after the other.
template <std::size_t... N>
constexpr auto joinSiteTables(const std::array<NamedCallSite, N>&... tables) {
  std::array<NamedCallSite, (N + ...)> joined{};
  std::size_t next = 0;
  ((std::copy(tables.begin(), tables.end(), joined.begin() + next), next += N), ...);
  return joined;
}

}  // namespace veldir
