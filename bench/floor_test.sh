#!/usr/bin/env bash
# The floor program (bench/floor.cc), which the bench's ratios are measured against: it must read
# every input and write exactly the bytes asked into a new file renamed over the list (a new
# inode, nothing left beside it), and where a call fails say which, leave the old list as it was
# and take its temporary file away.
# Usage: floor_test.sh FLOOR_PROGRAM
set -euo pipefail

floor=$(realpath "${1:?usage: floor_test.sh FLOOR_PROGRAM}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-floor-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

# A fresh board folder: inputs of 0 bytes, 1 byte and 2.5 MiB (more than the buffer, not a
# multiple of it), an old list file FILES.TXT and one in sub/.
fresh_folder() {
  rm -rf "$scratch/board"
  mkdir -p "$scratch/board/sub"
  cd "$scratch/board"
  : >empty.dat
  printf x >one.dat
  head -c $((5 << 19)) /dev/zero >big.dat
  echo old >FILES.TXT
  echo old >sub/FILES.TXT
}

# The entries of the board folder and sub/, but the inputs and the lists: what a run left.
leftovers() {
  find . -mindepth 1 ! -name '*.dat' ! -name FILES.TXT ! -name sub ! -name NEW.TXT | sort
}

# Runs that succeed: name, list, bytes, inputs. The list must then hold bytes bytes, be a new
# file (another inode than the old list, where there was one) and stand alone.
success_cases=(
  "list replaced|FILES.TXT|3000000|empty.dat one.dat big.dat"
  "list in a folder of its own|sub/FILES.TXT|1048576|big.dat"
  "list emptied|FILES.TXT|0|one.dat"
  "list made where there was none|NEW.TXT|5|one.dat"
  "no inputs|FILES.TXT|7|"
)
for entry in "${success_cases[@]}"; do
  IFS='|' read -r case_name list bytes inputs <<<"$entry"
  fresh_folder
  old_inode=$(stat -c %i "$list" 2>/dev/null || echo none)
  # shellcheck disable=SC2086  # the inputs are words
  if ! "$floor" "$list" "$bytes" $inputs 2>errors.txt; then
    fail "exit $? ($(cat errors.txt))"
    continue
  fi
  [[ -s errors.txt ]] && fail "said: $(cat errors.txt)"
  rm -f errors.txt
  [[ $(stat -c %s "$list") == "$bytes" ]] || fail "$(stat -c %s "$list") bytes, not $bytes"
  [[ $(stat -c %i "$list") != "$old_inode" ]] || fail "the old list was written over in place"
  [[ -z $(leftovers) ]] || fail "left $(leftovers)"
done

# Runs that fail: name, exit code, what standard error must hold, arguments. The old list must
# then be as it was and nothing be left beside it.
failure_cases=(
  "missing input|1|open missing.dat|FILES.TXT 10 one.dat missing.dat"
  "input a folder|1|read sub|FILES.TXT 10 sub"
  "list's folder missing|1|open gone/.veldir-bench-floor-|gone/FILES.TXT 10 one.dat"
  "list a folder|1|rename|sub 10 one.dat"
  "bytes not a number|2|is not a number|FILES.TXT 12x one.dat"
  "bytes negative|2|is not a number|FILES.TXT -1 one.dat"
  "no bytes|2|usage|FILES.TXT"
)
for entry in "${failure_cases[@]}"; do
  IFS='|' read -r case_name code said arguments <<<"$entry"
  fresh_folder
  status=0
  # shellcheck disable=SC2086  # the arguments are words
  "$floor" $arguments 2>"$scratch/errors.txt" || status=$?
  [[ $status == "$code" ]] || fail "exit $status, not $code"
  grep -qF -- "$said" "$scratch/errors.txt" || fail "said $(cat "$scratch/errors.txt")"
  printf 'old\n' | cmp -s - FILES.TXT || fail "the old list changed"
  [[ -z $(leftovers) ]] || fail "left $(leftovers)"
done

if ((failures)); then
  echo "floor_test: $failures failed" >&2
  exit 1
fi
echo "floor_test: ${#success_cases[@]} runs that succeed, ${#failure_cases[@]} that fail: all as they should"
