#!/bin/bash
# The history kept with --history under SIGKILL and under runs at once, through the built veldir
# (short by design: a few seconds):
#  - SIGKILL at a random moment of a run, and (under strace, where it may trace) at the history's
#    own rename, the one right after the list's: the list is the old one or the new one, whole,
#    and so is the history; the history is never the new one while the list is the old one; and
#    the next night's new-files list misses no file: where the old list stands, it holds every
#    file that came tonight;
#  - (under strace) a failed rename of the history, after the list's commit point: its code, the
#    new list, the old history and the line that says the new list is in place; a failed flush
#    of the new history, before it: its code, and neither replaced;
#  - runs at once on one history, each from a board of its own: they take turns, so the history
#    holds every entry of every board, whole, and every run ends 0.
# usage: history_soak_test.sh BUILD_FOLDER [ROUNDS]
set -u
build=$(cd "$1" && pwd)
rounds=${2:-40}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-history-soak.XXXXXX")
main_shell=$BASHPID
trap '[ "$BASHPID" = "$main_shell" ] && rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

today=$(date +%F)
yesterday=$(date -d "$today -1 day" +%F)
before=$(date -d "$today -2 day" +%F)

for seed in 1 2 3 4; do
  "$build/veldir-board" --synthetic 5 20000 "$scratch/board$seed" --seed "$seed" >/dev/null
done
board=$scratch/board1
mkdir "$scratch/out" "$scratch/ref"
list=$scratch/out/FILES.TXT
history=$scratch/out/HISTORY.TXT

# Last night's history: every entry of the board but one in 50 (tonight's new files), first and
# last listed yesterday; last night's list, a text of its own.
(cd "$board" && "$build/veldir" "$scratch/ref/full.txt" --history="$scratch/ref/full.hist" \
  >/dev/null) || exit 1
awk -v day="$yesterday" -v today="$today" '
  NR == 1 { print; next }
  /^end / { print "end " kept; next }
  (NR % 50) != 0 { gsub(today, day); print; kept++ }' "$scratch/ref/full.hist" >"$scratch/ref/old.hist"
printf 'last night'"'"'s list\r\n' >"$scratch/ref/old.txt"
# Tonight's list and history, from a run that is not killed; the list of tonight's new files.
cp "$scratch/ref/old.hist" "$scratch/ref/new.hist"
(cd "$board" && "$build/veldir" "$scratch/ref/new.txt" --history="$scratch/ref/new.hist" \
  >/dev/null) || exit 1
cp "$scratch/ref/old.hist" "$scratch/ref/tonight.hist"
(cd "$board" && "$build/veldir" "$scratch/ref/tonight.txt" --history="$scratch/ref/tonight.hist" \
  --new=0 >/dev/null 2>&1) || exit 1
cmp -s "$scratch/ref/old.hist" "$scratch/ref/new.hist" && { echo "the run changed no history"; exit 1; }
[ -s "$scratch/ref/tonight.txt" ] || { echo "tonight brought no new file"; exit 1; }

# The time a run takes here, in microseconds: the kills land anywhere within it.
start=$(date +%s%N)
(cd "$board" && "$build/veldir" "$scratch/out/probe.txt" --history="$scratch/out/probe.hist" \
  >/dev/null)
span=$((($(date +%s%N) - start) / 1000))
rm -f "$scratch/out/"*
echo "a run takes about $((span / 1000)) ms here"
mkfifo "$scratch/never"
exec 9<>"$scratch/never"

# judge ROUND: what a killed run left, and the next night's new files.
replaced_both=0 kept_both=0 list_only=0
judge() {
  local list_is history_is
  if cmp -s "$scratch/ref/new.txt" "$list"; then list_is=new
  elif cmp -s "$scratch/ref/old.txt" "$list"; then list_is=old
  else fail "$1: the list is neither the old one nor the new one"; return; fi
  if cmp -s "$scratch/ref/new.hist" "$history"; then history_is=new
  elif cmp -s "$scratch/ref/old.hist" "$history"; then history_is=old
  else fail "$1: the history is neither the old one nor the new one"; return; fi
  case $list_is/$history_is in
    new/new) replaced_both=$((replaced_both + 1)) ;;
    old/old) kept_both=$((kept_both + 1)) ;;
    new/old) list_only=$((list_only + 1)) ;;
    old/new) fail "$1: the new history stands beside the old list" ;;
  esac
  # The next night: the history's dates a day older, a --new=0 run.
  sed -i "s/$yesterday/$before/g; s/$today/$yesterday/g" "$history"
  (cd "$board" && "$build/veldir" "$scratch/out/NEXT.TXT" --history="$history" --new=0 \
    >/dev/null 2>&1) || fail "$1: the next night's run failed"
  if [ "$list_is" = old ] && ! cmp -s "$scratch/ref/tonight.txt" "$scratch/out/NEXT.TXT"; then
    fail "$1: the old list stands, and the next night's new files are not tonight's"
  fi
  [ "$(ls -A "$scratch/out" | grep -c '\.tmp$')" = 0 ] ||
    fail "$1: the next night's run left a temporary file"
}

for ((i = 0; i < rounds; i++)); do
  rm -f "$scratch/out/"*
  cp "$scratch/ref/old.txt" "$list"
  cp "$scratch/ref/old.hist" "$history"
  (cd "$board" && exec "$build/veldir" "$list" --history="$history" >/dev/null 2>&1) &
  pid=$!
  wait_us=$(((RANDOM * 32768 + RANDOM) % span))
  read -r -t "$(printf '0.%06d' "$wait_us")" -u 9
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  judge "SIGKILL round $i"
done
echo "SIGKILL at random: $replaced_both runs replaced both, $kept_both neither," \
  "$list_only the list alone"

# At the history's rename (the second rename of the run), where strace may trace.
if strace -o /dev/null true 2>/dev/null; then
  rm -f "$scratch/out/"*
  cp "$scratch/ref/old.txt" "$list"
  cp "$scratch/ref/old.hist" "$history"
  list_only=0
  (cd "$board" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -o /dev/null -f \
    -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:signal=KILL:when=2 \
    "$build/veldir" "$list" --history="$history" >/dev/null 2>&1)
  judge "SIGKILL at the history's rename"
  [ "$list_only" = 1 ] || fail "the kill at the history's rename did not leave the new list alone"
  # A failure of the history's rename comes after the list's commit point: its code, the new
  # list, the old history, and the line that says the new list is in place.
  rm -f "$scratch/out/"*
  cp "$scratch/ref/old.txt" "$list"
  cp "$scratch/ref/old.hist" "$history"
  (cd "$board" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -o /dev/null -f \
    -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:error=EACCES:when=2 \
    "$build/veldir" "$list" --history="$history" >/dev/null 2>"$scratch/errors")
  status=$?
  [ "$status" = 13 ] || fail "a failed rename of the history ended $status, not 13"
  cmp -s "$scratch/ref/new.txt" "$list" || fail "a failed rename of the history: not the new list"
  cmp -s "$scratch/ref/old.hist" "$history" || fail "a failed rename of the history: not the old one"
  grep -q "the new list is in place in" "$scratch/errors" ||
    fail "a failed rename of the history does not say the new list is in place"
  # A failure of its flush, before the list's commit point: neither is replaced.
  rm -f "$scratch/out/"*
  cp "$scratch/ref/old.txt" "$list"
  cp "$scratch/ref/old.hist" "$history"
  (cd "$board" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -o /dev/null -f \
    -e trace=fsync -e inject=fsync:error=EIO:when=1 \
    "$build/veldir" "$list" --history="$history" >/dev/null 2>&1)
  status=$?
  [ "$status" = 5 ] || fail "a failed flush of the history ended $status, not 5"
  cmp -s "$scratch/ref/old.txt" "$list" || fail "a failed flush of the history: not the old list"
  cmp -s "$scratch/ref/old.hist" "$history" || fail "a failed flush of the history: not the old one"
  [ "$(ls -A "$scratch/out" | grep -c '\.tmp$')" = 0 ] ||
    fail "a failed flush of the history left a temporary file"
else
  echo "strace may not trace here: the kill at the history's rename is left out"
fi

# Runs at once on one history, each from its own board: every board's entries are kept.
for seed in 1 2 3 4; do
  (cd "$scratch/board$seed" && "$build/veldir" "$scratch/ref/alone$seed.txt" \
    --history="$scratch/ref/alone$seed.hist" >/dev/null) || exit 1
  sed '1d;$d' "$scratch/ref/alone$seed.hist" | cut -f1,2 | sort -u >"$scratch/ref/keys$seed"
done
for ((i = 0; i < rounds / 4; i++)); do
  rm -f "$scratch/out/"*
  pids=()
  for seed in 1 2 3 4; do
    (cd "$scratch/board$seed" && exec "$build/veldir" "$scratch/out/L$seed.TXT" \
      --history="$history" >/dev/null 2>&1) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || fail "runs at once, round $i: a run ended $?"
  done
  sed '1d;$d' "$history" | cut -f1,2 | sort -u >"$scratch/out/keys"
  [ "$(tail -n 1 "$history")" = "end $(wc -l <"$scratch/out/keys")" ] ||
    fail "runs at once, round $i: the history is not whole, or holds an entry twice"
  for seed in 1 2 3 4; do
    missing=$(comm -23 "$scratch/ref/keys$seed" "$scratch/out/keys" | wc -l)
    [ "$missing" = 0 ] || fail "runs at once, round $i: $missing entries of board $seed lost"
  done
done
echo "runs at once on one history: $((rounds / 4)) rounds of 4"

[ "$failures" = 0 ] && echo "passed" && exit 0
exit 1
