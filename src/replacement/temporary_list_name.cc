/*
 * Forms the names of temporary lists and copies from one pattern, and reads the process back from
 * a list's name. The reader checks the fixed start and end, then splits the rest at its first dash
 * and checks both sides.
 */
#include "replacement/temporary_list_name.h"

#include <cstdio>

namespace veldir {

namespace {

constexpr std::string_view kStart = ".veldir-";
constexpr std::string_view kEnd = ".tmp";
// Ten digits give at most 9999999999, so the sum in temporaryListProcess cannot overflow 64 bits.
constexpr std::size_t kMostProcessDigits = 10;

bool isDecimal(char c) {
  return c >= '0' && c <= '9';
}

bool isHexadecimal(char c) {
  return isDecimal(c) || (c >= 'a' && c <= 'f');
}

/// ".veldir-<process>-<unique>" followed by end.
std::string leafOf(std::uint64_t process, std::uint64_t unique, std::string_view end) {
  // Room for the longest case: 20 decimal digits, a dash, 16 hexadecimal digits and the null make
  // 38.
  char middle[48];
  std::snprintf(middle, sizeof middle, "%llu-%llx", static_cast<unsigned long long>(process),
                static_cast<unsigned long long>(unique));
  std::string leaf(kStart);
  leaf += middle;
  leaf += end;
  return leaf;
}

}  // namespace

std::string temporaryListLeaf(std::uint64_t process, std::uint64_t unique) {
  return leafOf(process, unique, kEnd);
}

std::string temporaryCopyLeaf(std::uint64_t process, std::uint64_t unique) {
  return leafOf(process, unique, ".copy.tmp");
}

std::optional<std::uint64_t> temporaryListProcess(std::string_view leaf, std::uint64_t highest) {
  if (leaf.size() < kStart.size() + kEnd.size() || !leaf.starts_with(kStart) ||
      !leaf.ends_with(kEnd)) {
    return std::nullopt;
  }
  const std::string_view rest =
      leaf.substr(kStart.size(), leaf.size() - kStart.size() - kEnd.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > kMostProcessDigits ||
      dash + 1 == rest.size()) {
    return std::nullopt;
  }
  std::uint64_t process = 0;
  for (const char c : rest.substr(0, dash)) {
    if (!isDecimal(c)) return std::nullopt;
    process = process * 10 + static_cast<unsigned>(c - '0');
  }
  // The dot in "abc.copy" is refused here, which keeps copies out, as is a second dash in "ff-1".
  for (const char c : rest.substr(dash + 1)) {
    if (!isHexadecimal(c)) return std::nullopt;
  }
  if (process == 0 || process > highest) return std::nullopt;
  return process;
}

}  // namespace veldir
