#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/access.h"
#include "common/user_record.h"

namespace veldir {

/// True when a condition's verdict may read the clock: the text holds a letter whose test does
/// (A, H, T, W, Y), in either case, wherever it stands (an argument's character included).
bool readsTheClock(std::string_view condition);

/// evaluateAccess for one user and user number in one context, as a run asks it base after base:
/// a condition that does not read the clock is evaluated once and its verdict kept for every
/// later base that holds the same text, since nothing else it reads changes during the run; one
/// that reads the clock is evaluated at each call.
class AccessVerdicts {
 public:
  /// user and the context's caller and clock must outlive this object and stay as they are,
  /// but for the clock's time.
  AccessVerdicts(const UserRecord& user, std::int16_t userNumber, const AccessContext& context)
      : user_(user), userNumber_(userNumber), context_(context) {}

  /// evaluateAccess(user, userNumber, condition, context).
  bool holds(std::string_view condition);

 private:
  /// At most this many texts are kept (a board has a handful); the others are evaluated anew.
  static constexpr std::size_t kMostKept = 4096;

  /// The hash of a kept text, looked up by view without a string made for it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  const UserRecord& user_;
  std::int16_t userNumber_;
  AccessContext context_;
  std::unordered_map<std::string, bool, TextHash, std::equal_to<>> kept_;
};

}  // namespace veldir
