#!/bin/bash
# The list file under signals at random moments and under runs at once, through the built
# veldir (short by design: a few seconds):
#  - SIGTERM at a random moment of a run, replacing a list by a rename and copying over one with
#    a second hard link: each run ends 0 with the whole new list, or fails (a code or the
#    signal) with the old list byte for byte;
#  - SIGKILL at a random moment on the rename path: the old list or the new one, whole;
#  - runs at once on one hard-linked list, each with a list of its own: they take turns, so the
#    list is one of theirs, whole, on both links, and every run ends 0.
# usage: list_file_soak_test.sh BUILD_FOLDER [ROUNDS]
set -u
build=$(cd "$1" && pwd)
rounds=${2:-40}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-soak.XXXXXX")
# Only this shell removes it: a run's subshell that a signal ends before it has started veldir
# runs the EXIT trap too.
main_shell=$BASHPID
trap '[ "$BASHPID" = "$main_shell" ] && rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Boards of about equal size whose lists differ; each list as a run writes it anew.
for seed in 1 2 3 4; do
  "$build/veldir-board" --synthetic 5 20000 "$scratch/board$seed" --seed "$seed" >/dev/null
  (cd "$scratch/board$seed" && "$build/veldir" FILES.TXT >/dev/null) || exit 1
done
new=$scratch/board1/FILES.TXT
old=$scratch/board2/FILES.TXT
mkdir "$scratch/out" "$scratch/tmp"
# Waits within the shell (read's timeout on a FIFO that nothing writes), so that no process
# started to wait adds its own time.
mkfifo "$scratch/never"
exec 9<>"$scratch/never"
list=$scratch/out/FILES.TXT

# The time a run takes here, in microseconds: the signals land anywhere within it.
start=$(date +%s%N)
(cd "$scratch/board1" && TMPDIR=$scratch/tmp "$build/veldir" "$scratch/out/probe.txt" >/dev/null)
span=$((($(date +%s%N) - start) / 1000))
rm -f "$scratch/out/probe.txt"
echo "a run takes about $((span / 1000)) ms here"

# one_run SIGNAL: a run with its list file at $list, sent SIGNAL after a random part of the span.
# Sets status.
one_run() {
  (cd "$scratch/board1" && exec env TMPDIR="$scratch/tmp" "$build/veldir" "$list" \
    >/dev/null 2>"$scratch/errors") &
  local pid=$!
  local wait_us=$(((RANDOM * 32768 + RANDOM) % span))
  read -r -t "$(printf '0.%06d' "$wait_us")" -u 9
  kill "-$1" "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
}

# terms PATH: SIGTERM rounds on the rename path, or on the copy over a hard-linked list.
terms() {
  local ended=0 finished=0 held=0
  for ((i = 0; i < rounds; i++)); do
    rm -f "$scratch/out/"*
    cp "$old" "$list"
    [ "$1" = in-place ] && ln "$list" "$scratch/out/PUBLISHED.TXT"
    one_run TERM
    if [ "$status" = 0 ]; then
      finished=$((finished + 1))
      cmp -s "$new" "$list" || fail "$1 round $i: ended 0 without the whole new list"
      grep -q "SIGTERM came after the new list was in place" "$scratch/errors" && held=$((held + 1))
    else
      ended=$((ended + 1))
      cmp -s "$old" "$list" || fail "$1 round $i: ended $status without the old list as it was"
    fi
    if [ "$1" = in-place ]; then
      cmp -s "$list" "$scratch/out/PUBLISHED.TXT" || fail "$1 round $i: the links differ"
    fi
    [ -z "$(ls -A "$scratch/tmp")" ] || fail "$1 round $i: a file was left in the temporary folder"
    [ "$(ls -A "$scratch/out" | grep -c '\.tmp$')" = 0 ] || fail "$1 round $i: a temporary list was left"
  done
  echo "SIGTERM on the $1 path: $finished runs ended 0 ($held of them after the signal was held" \
    "over), $ended ended by it"
}

terms rename
terms in-place

kept=0 replaced=0
for ((i = 0; i < rounds; i++)); do
  rm -f "$scratch/out/"*
  cp "$old" "$list"
  one_run KILL
  if cmp -s "$new" "$list"; then
    replaced=$((replaced + 1))
  elif cmp -s "$old" "$list"; then
    kept=$((kept + 1))
  else
    fail "SIGKILL round $i: the list is neither the old one nor the new one"
  fi
done
echo "SIGKILL on the rename path: $replaced new lists, $kept old ones"

for ((i = 0; i < rounds / 4; i++)); do
  rm -f "$scratch/out/"*
  cp "$old" "$list"
  ln "$list" "$scratch/out/PUBLISHED.TXT"
  pids=()
  for seed in 1 2 3 4; do
    (cd "$scratch/board$seed" && exec env TMPDIR="$scratch/tmp" "$build/veldir" "$list" \
      >/dev/null 2>&1) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || fail "runs at once, round $i: a run ended $?"
  done
  whole=no
  for seed in 1 2 3 4; do
    cmp -s "$scratch/board$seed/FILES.TXT" "$list" && whole=yes
  done
  [ "$whole" = yes ] || fail "runs at once, round $i: the list is none of theirs"
  cmp -s "$list" "$scratch/out/PUBLISHED.TXT" || fail "runs at once, round $i: the links differ"
done

[ "$failures" = 0 ] && echo "passed" && exit 0
exit 1
