#!/usr/bin/env bash
# The commands README.md gives for running veldir and veldir-explain on a board, run as written
# (by sh, the built programs first on PATH, /srv/bbs, /srv/www and /tmp moved into a scratch
# folder) on the sample board:
# - the first run: the header written by hand has CR LF line ends and heads the list; the
#   command that converts a header with Unix line ends gives CR LF ones; VELDIR_READ_ONLY=1
#   lists a board whose files may not be written (which, but for root, fails without it);
# - the forms' examples: the web page, and the JSON document read back by jq where jq is;
# - the new files' examples: the history started, and the week's files all of them;
# - every "$ " command of the sample board's veldir-explain examples, whose output must be
#   the one shown (trailing blank lines aside).
# The crontab line has a test of its own (schedule_test.sh).
#   readme_commands_test.sh <build dir> <source dir>
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
readme=$source_dir/README.md
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# block_after TEXT: the first indented code block after the first line that starts with TEXT,
# its four blanks of indent removed.
block_after() {
  awk -v start="$1" '
    !found && index($0, start) == 1 { found = 1; next }
    found && /^    / { inside = 1; print substr($0, 5); next }
    found && inside && /^$/ { print ""; next }
    found && inside { exit }
  ' "$readme" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

# as_written COMMANDS: runs them as the README has them, with the scratch folder for the
# board's, the web site's and the temporary folder's places.
as_written() (
  commands=$1
  # /tmp first: the scratch folder may itself lie in /tmp.
  commands=${commands//\/tmp\//$scratch/tmp/}
  commands=${commands//\/srv\/bbs/$scratch/bbs}
  commands=${commands//\/srv\/www/$scratch/www}
  # From the scratch folder unless the caller chose a folder of it: a cd that fails leaves
  # nothing made anywhere else.
  if [[ $PWD != "$scratch"* ]]; then cd "$scratch"; fi
  PATH="$build_dir:/usr/bin:/bin" sh -c "$commands"
)

mkdir "$scratch/www" "$scratch/tmp"
"$build_dir/veldir-board" "$source_dir/tools/demo_board.txt" "$scratch/bbs" >/dev/null

# The first run, with the header written by hand.
first_run=$(block_after 'A header (a "prefile")')
[[ $first_run == "cd /srv/bbs "* && $first_run == *'>header.txt'* ]] ||
  fail "README.md: no first run that writes header.txt: [$first_run]"
said=$(as_written "$first_run" 2>"$scratch/errors") || fail "the first run failed: $said"
[[ $said == *"exit code 0" ]] || fail "the first run does not end with exit code 0: $said"
grep -q 'passed over' "$scratch/errors" || fail "the first run named no base passed over"
lines=$(wc -l <"$scratch/bbs/header.txt")
[[ $lines -eq 4 && $(grep -c $'\r$' "$scratch/bbs/header.txt") -eq $lines ]] ||
  fail "header.txt is not 4 lines ended by CR LF: $(od -c "$scratch/bbs/header.txt" | head -3)"
header_bytes=$(wc -c <"$scratch/bbs/header.txt")
cmp -s -n "$header_bytes" "$scratch/bbs/header.txt" "$scratch/bbs/FILES.TXT" ||
  fail "FILES.TXT does not start with header.txt"

# The conversion of a header with Unix line ends.
convert=$(tr '\n' ' ' <"$readme" | grep -o '`sed -i [^`]*`' | head -1 | tr -d '`')
[[ -n $convert ]] || fail "README.md: no sed line for Unix line ends"
printf 'one\ntwo\n' >"$scratch/bbs/header.txt"
(cd "$scratch/bbs" && as_written "$convert") || fail "[$convert] failed"
[[ $(od -An -c "$scratch/bbs/header.txt" | tr -d ' \n') == 'one\r\ntwo\r\n' ]] ||
  fail "[$convert] gives: $(od -An -c "$scratch/bbs/header.txt")"

# A board whose files may not be written.
read_only=$(block_after 'A board the user may only read')
[[ $read_only == VELDIR_READ_ONLY=1\ veldir\ * ]] ||
  fail "README.md: no VELDIR_READ_ONLY command: [$read_only]"
list=${read_only#VELDIR_READ_ONLY=1 veldir }
list=${list%% *}
list=${list//\/tmp\//$scratch/tmp/}
find "$scratch/bbs" -name '*.dat' -o -name '*.dir' | xargs chmod a-w
if ((EUID != 0)); then
  (cd "$scratch/bbs" && as_written "${read_only#VELDIR_READ_ONLY=1 }") >"$scratch/out" 2>&1 &&
    fail "without VELDIR_READ_ONLY a board that may not be written was listed"
  grep -q 'STATUS.DAT: File not found.' "$scratch/out" ||
    fail "without VELDIR_READ_ONLY: $(cat "$scratch/out")"
fi
(cd "$scratch/bbs" && as_written "$read_only") >"$scratch/out" 2>&1 ||
  fail "[$read_only] failed: $(cat "$scratch/out")"
cmp -s -n 6 "$scratch/bbs/header.txt" "$list" || fail "[$read_only] wrote no list led by the header"
find "$scratch/bbs" -name '*.dat' -o -name '*.dir' | xargs chmod u+w

# The forms' examples.
web=$(grep -m 1 '^ *cd /srv/bbs && veldir .* --html$' "$readme" | sed 's/^ *//' || true)
[[ -n $web ]] || fail "README.md: no --html example"
as_written "$web" >/dev/null 2>&1 || fail "[$web] failed"
grep -q '^<!DOCTYPE html>' "$scratch/www/files.html" || fail "[$web] wrote no web page"
json=$(grep -m 1 '^ *veldir files.json --json && jq ' "$readme" | sed 's/^ *//' || true)
[[ -n $json ]] || fail "README.md: no --json example"
if command -v jq >/dev/null; then
  said=$(cd "$scratch/bbs" && as_written "$json" 2>/dev/null) || fail "[$json] failed"
  # The screen, then jq's line a base.
  [[ $said == *$'\n'"Main Files: 5"$'\n'"Communications: 4"$'\n'* ]] || fail "[$json] says: $said"
else
  echo "jq is missing: the --json example's jq part is not run"
fi

# The new files' examples: the first night starts the history, so the week's files are all of
# them, and standard error counts them.
new_files=$(block_after "The board's records hold no upload date")
[[ $new_files == "cd /srv/bbs"*"--history="*"--new=7"* ]] ||
  fail "README.md: no --history and --new example: [$new_files]"
as_written "$new_files" >/dev/null 2>"$scratch/errors" || fail "[$new_files] failed"
history_file=$(grep -o -m 1 -- '--history=[^ ]*' <<<"$new_files")
history_file=$scratch/bbs/${history_file#--history=}
[[ $(head -n 1 "$history_file" 2>/dev/null) == "veldir-history 1" ]] ||
  fail "[$new_files] kept no history"
cmp -s "$scratch/bbs/FILES.TXT" "$scratch/bbs/NEW.TXT" ||
  fail "[$new_files]: the first night's new files are not every file"
grep -q '^veldir: the list holds [0-9]* new files (first listed at most 7 days ago)$' \
  "$scratch/errors" || fail "[$new_files] says: $(cat "$scratch/errors")"

# The sample board's veldir-explain examples: each "$ " command, and the output shown under it.
examples=$(block_after 'On the demo board (')
[[ $examples == '$ veldir-explain'* ]] || fail "README.md: no veldir-explain examples on the demo board"
compare_example() {
  local command=$1 expected=$2 actual
  [[ -n $command ]] || return 0
  if [[ $command == *jq* ]] && ! command -v jq >/dev/null; then
    echo "jq is missing: not run: $command"
    return 0
  fi
  actual=$(cd "$scratch/bbs" && as_written "$command" 2>&1) || true
  # Trailing blank lines aside, as the README separates its examples with one.
  expected=$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' <<<"$expected")
  actual=$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' <<<"$actual")
  [[ $actual == "$expected" ]] ||
    fail "[$command] shows:"$'\n'"$actual"$'\n'"README.md shows:"$'\n'"$expected"
}
command='' expected='' count=0
while IFS= read -r line; do
  if [[ $line == '$ '* ]]; then
    compare_example "$command" "$expected"
    command=${line#\$ } expected='' count=$((count + 1))
  else
    expected+=${expected:+$'\n'}$line
  fi
done <<<"$examples"
compare_example "$command" "$expected"
((count >= 4)) || fail "README.md: only $count veldir-explain examples found on the demo board"

exit $((failures > 0))
