#!/usr/bin/env bash
# The tree that `make` configures (the Makefile's own rule, in a scratch folder) builds the three
# programs and their manual pages only: GoogleTest is never looked for, no test program is in
# its build, and nothing is compiled with warnings as errors, so that a newer compiler's new
# warning does not stop a user's build. Configuring only: nothing is compiled.
#   user_build_test.sh <source dir>
set -euo pipefail

source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tree=$scratch/build
if ! make -s -C "$source_dir" BUILD="$tree" "$tree/build.ninja" >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  echo "FAIL: the configure of make failed"
  exit 1
fi

# find_package(GTest) leaves its result in the cache, found or not.
if found=$(grep -E '^(GTest_DIR|GTEST_[A-Z_]+)[:=]' "$tree/CMakeCache.txt"); then
  fail "the configure of make looked for GoogleTest:"$'\n'"$found"
fi

# The programs that its default build links, and that veldir_programs links.
linked() {
  ninja -C "$tree" -t query "$1" >/dev/null 2>&1 || { echo "no target $1"; return; }
  ninja -C "$tree" -t targets all | sed -n 's/^\([^:]*\): CXX_EXECUTABLE_LINKER.*/\1/p' | sort
}
programs=$'veldir\nveldir-board\nveldir-explain'
[[ $(linked all) == "$programs" ]] || fail "make's build links:"$'\n'"$(linked all)"
ninja -C "$tree" -t query veldir_programs >/dev/null 2>&1 || fail "no target veldir_programs"

# No compile command with warnings as errors; the warnings themselves stay on.
if grep -q -- '-Werror' "$tree/compile_commands.json"; then
  fail "make's build compiles with -Werror"
fi
grep -q -- '-Wall' "$tree/compile_commands.json" || fail "make's build shows no warnings (-Wall)"

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "make's build: the three programs, no GoogleTest, no -Werror"
