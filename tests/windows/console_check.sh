#!/usr/bin/env bash
# veldir.exe on a console: Wine makes the pseudo-terminal of a tmux pane the program's console.
# - The screen: on the demo board and the bench's medium board, the pane veldir.exe leaves is the
#   pane the Linux veldir leaves in an identical pane: its live screen where the console draws
#   escape sequences, else its transcript (Wine's console takes virtual terminal processing but
#   shows the sequences as text, so veldir.exe shows the transcript there); the list file is the
#   same.
# - Ctrl-C, typed in the pane and sent as CTRL_C_EVENT, and Ctrl-Break (CTRL_BREAK_EVENT, which
#   no key sends through a pseudo-terminal) during a long run: "^C" on the screen, exit code 255,
#   the previous list file as it was, no temporary file left.
# - Closing the window (CTRL_CLOSE_EVENT, delivered as the console host does it): the previous
#   list file as it was, no temporary file left, the console's code page and mode put back.
# - The console's half of the live screen (console_pane_tests.exe), which needs a console.
# Usage: console_check.sh LINUX_BUILD WINDOWS_BUILD WINE   (WINEPREFIX set by the caller; KEEP=1
# keeps the scratch folder and says where it is). Exits 77 (skipped) where tmux is missing.
set -euo pipefail

if ! command -v tmux >/dev/null; then
  echo "console check: skipped, tmux is not installed" >&2
  exit 77
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine=$3
for tool in "$linux/veldir" "$linux/veldir-board" "$windows/veldir.exe" \
  "$windows/tests/console_pane_tests.exe" "$windows/tests/console_event.exe"; do
  [[ -x "$tool" ]] || { echo "console check: $tool is not built" >&2; exit 1; }
done

scratch=$(mktemp -d)
servers=()
cleanup() {
  for server in "${servers[@]}"; do tmux -L "$server" kill-server 2>/dev/null || true; done
  if [[ -n "${KEEP:-}" ]]; then
    echo "console check: boards and panes kept in $scratch"
  else
    rm -rf "$scratch"
  fi
}
trap cleanup EXIT

checked=0
failed=0
fail() {
  echo "console check: $*" >&2
  failed=$((failed + 1))
}

# wait_for SECONDS TEST...: true once the test holds, false when the time is over.
wait_for() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 50; i++)); do
    if "$@"; then return 0; fi
    sleep 0.02
  done
  return 1
}

# in_pane TAG FOLDER COMMAND: runs the shell line COMMAND in FOLDER in a new 80 x 25 tmux pane
# (a server of its own) and returns; the exit code goes to TAG.rc beside the folder, and the pane
# stays as the command left it until the server is killed.
in_pane() {
  local tag=$1 folder=$2 command=$3
  local server="veldir-console-$$-$tag"
  servers+=("$server")
  rm -f "$scratch/$tag.rc"
  tmux -L "$server" -f /dev/null new-session -d -s pane -x 80 -y 25 \
    "cd '$folder' && $command; echo \$? > '$scratch/$tag.rc.new'; mv '$scratch/$tag.rc.new' '$scratch/$tag.rc'; exec sleep 600"
}

# finish_pane TAG: waits for the pane's command to end, then keeps the pane with its attributes
# in TAG.pane and the cursor in TAG.cursor, and kills the pane's server.
finish_pane() {
  local tag=$1
  local server="veldir-console-$$-$tag"
  if ! wait_for 120 test -e "$scratch/$tag.rc"; then
    fail "$tag: did not end"
    echo timeout >"$scratch/$tag.rc"
  fi
  sleep 0.2  # what the console wrote last reaches the pane
  tmux -L "$server" capture-pane -p -e -t pane >"$scratch/$tag.pane"
  tmux -L "$server" display-message -p -t pane '#{cursor_y} #{cursor_x}' >"$scratch/$tag.cursor"
  tmux -L "$server" kill-server 2>/dev/null || true
}

run_pane() {
  in_pane "$@"
  finish_pane "$1"
}

wine_line="'$wine' '$windows/veldir.exe'"

# The screen: the Linux veldir live (on the pane's terminal) and as its transcript (through a
# pipe, standard error with it, in the order the two were written, as a console shows them), and
# veldir.exe on the console; the Windows pane must be one of the two, and say which.
screen() {
  local name=$1
  shift
  local args="$*"
  for side in live transcript windows; do cp -a "$scratch/$name" "$scratch/$name-$side"; done
  run_pane "$name-live" "$scratch/$name-live" "'$linux/veldir' $args"
  run_pane "$name-transcript" "$scratch/$name-transcript" "'$linux/veldir' $args 2>&1 | cat"
  run_pane "$name-windows" "$scratch/$name-windows" "$wine_line $args"
  checked=$((checked + 1))
  local shown=""
  for side in live transcript; do
    if cmp -s "$scratch/$name-$side.pane" "$scratch/$name-windows.pane" &&
      cmp -s "$scratch/$name-$side.cursor" "$scratch/$name-windows.cursor"; then
      shown=$side
    fi
  done
  if [[ -z "$shown" ]]; then
    fail "$name: the console's pane is neither the live screen nor the transcript"
    diff "$scratch/$name-transcript.pane" "$scratch/$name-windows.pane" | head -20 >&2 || true
  else
    echo "console check: $name: the console showed the $shown screen"
  fi
  if ! cmp -s "$scratch/$name-live.rc" "$scratch/$name-windows.rc"; then
    fail "$name: exit code $(cat "$scratch/$name-windows.rc"), not $(cat "$scratch/$name-live.rc")"
  fi
  if ! cmp -s "$scratch/$name-live/FILES.TXT" "$scratch/$name-windows/FILES.TXT"; then
    fail "$name: the list files differ"
  fi
}

"$linux/veldir-board" - "$scratch/demo" <"$root/tools/demo_board.txt" >/dev/null
printf '%s\r\n' "A header line" "and another" >"$scratch/demo/header.txt"
screen demo FILES.TXT header.txt
"$linux/veldir-board" --synthetic 2000 32000 "$scratch/medium" --seed 7 --verbose-share 0.5 \
  --hidden-share 0.2 >/dev/null
screen medium FILES.TXT

# A run long enough to interrupt: the list file's temporary file shows that the scan is under
# way. The previous list must stand, and nothing else be left.
"$linux/veldir-board" --synthetic 6000 96000 "$scratch/long" --seed 3 >/dev/null
printf 'the previous list\r\n' >"$scratch/long/FILES.TXT"
cp "$scratch/long/FILES.TXT" "$scratch/previous.txt"
(cd "$scratch/long" && ls -A) >"$scratch/long.files"

unfinished_list() {
  compgen -G "$1/.veldir-*.tmp" >/dev/null
}

# left_as_before TAG: the previous list file as it was and nothing else left in TAG's folder.
left_as_before() {
  local tag=$1 folder=$scratch/$1
  cmp -s "$folder/FILES.TXT" "$scratch/previous.txt" || fail "$tag: the previous list file changed"
  (cd "$folder" && ls -A) | cmp -s - "$scratch/long.files" ||
    fail "$tag: files left: $(cd "$folder" && ls -A | tr '\n' ' ')"
}

# interrupted TAG: the checks of a run that TAG's pane ended by an interrupt.
interrupted() {
  local tag=$1
  checked=$((checked + 1))
  [[ "$(cat "$scratch/$tag.rc")" == 255 ]] || fail "$tag: exit code $(cat "$scratch/$tag.rc"), not 255"
  # "^C" where the screen's cursor stood, below the first row (a terminal under Wine echoes the
  # key itself where its cursor is, at the top of the pane, before the transcript is written).
  local last
  last=$(awk 'NF { row = NR; text = $0 } END { if (row > 1) print text }' "$scratch/$tag.pane")
  [[ "$last" == *"^C" ]] || fail "$tag: the screen does not end in \"^C\": $last"
  left_as_before "$tag"
}

cp -a "$scratch/long" "$scratch/ctrl-c-key"
in_pane ctrl-c-key "$scratch/ctrl-c-key" "$wine_line FILES.TXT"
if wait_for 60 unfinished_list "$scratch/ctrl-c-key"; then
  tmux -L "veldir-console-$$-ctrl-c-key" send-keys -t pane C-c
else
  fail "ctrl-c-key: the run never started its list"
fi
finish_pane ctrl-c-key
interrupted ctrl-c-key

# The events, sent by console_event.exe once the trigger file is made; it also fails the run
# (79) when the console's code page or mode is not put back.
event_run() {
  local tag=$1 event=$2 check=$3
  cp -a "$scratch/long" "$scratch/$tag"
  in_pane "$tag" "$scratch/$tag" "'$wine' '$windows/tests/console_event.exe' $event \
'Z:$scratch/$tag.go' 'Z:$windows/veldir.exe' FILES.TXT"
  if wait_for 60 unfinished_list "$scratch/$tag"; then
    touch "$scratch/$tag.go"
  else
    fail "$tag: the run never started its list"
  fi
  finish_pane "$tag"
  if [[ "$(cat "$scratch/$tag.rc")" == 77 ]]; then
    echo "console check: $tag not run: this Wine does not send the event" \
      "($(grep -o 'does not send [A-Z_]*' "$scratch/$tag.pane" || true))"
    return
  fi
  "$check" "$tag"
}

# closed TAG: the window closed. The system ends the process after the handlers, with a code of
# its own (Wine's 0): the cleanups must have removed the unfinished list and put the console
# back.
closed() {
  local tag=$1
  checked=$((checked + 1))
  [[ "$(cat "$scratch/$tag.rc")" != 79 ]] || fail "$tag: $(grep -o 'left with.*' "$scratch/$tag.pane")"
  left_as_before "$tag"
}

event_run ctrl-c-event c interrupted
event_run ctrl-break-event break interrupted
# Wine's console never sends the close event (a pane or terminal that goes ends the process by
# a signal): console_event.exe sends it as the console host does on Windows.
event_run close-event close closed

# The console's own half, in a pane so that it has a console; standard output goes to a log.
run_pane pane-tests "$scratch" "'$wine' '$windows/tests/console_pane_tests.exe' --gtest_brief=1 \
> '$scratch/pane-tests.log' 2>&1"
checked=$((checked + 1))
if [[ "$(cat "$scratch/pane-tests.rc")" != 0 ]]; then
  fail "console_pane_tests.exe failed:"
  cat "$scratch/pane-tests.log" >&2
fi

echo "console check: $checked checks, $failed failed"
((failed == 0))
