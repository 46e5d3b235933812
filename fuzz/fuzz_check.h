#pragma once

#include <cstdio>
#include <cstdlib>

namespace veldir::fuzzing {

/// Aborts, naming the property, when something that must hold for every input does not: the
/// fuzzer then keeps the input that broke it.
inline void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace veldir::fuzzing
