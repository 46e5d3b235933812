#!/usr/bin/env bash
# The history kept with --history through veldir.exe under Wine, against the Linux veldir:
# - Nights: one board over three nights (the clock is the machine's, so a night is made by moving
#   every date of the history a day back before the run): files added and removed, a base closed
#   and reopened, a file uploaded again under its name. Each night's list without --new, with
#   --new=0 and with --new=7, in text, --html and --json, is run by both programs from the same
#   history, and the list, the new history, standard output, standard error and the exit code
#   are compared byte for byte (a JSON list's moment blanked). On one night veldir.exe reads the
#   history with CR LF line ends, on the others with LF; it writes LF.
# - Histories that cannot be used (damaged, another version, a folder, a device name, the list
#   file or a board file in another letter case or with "\"): the report and exit code are the
#   Linux veldir's where Linux has the same case, exit 1 always, and the folder as it was.
# - A history with the read-only attribute, and one whose folder cannot be written (an immutable
#   folder: root and chattr, else left out): refused at start-up, the list and history as they were.
# - A run killed while it writes a history that stands in a folder of its own: its temporary
#   file is removed by the next run there, which writes the whole history.
# - Four runs at once on one history, each from a board of its own (one Wine server, so the
#   mutex is shared): every run ends 0, and the history holds every board's entries once.
# Usage: history_check.sh LINUX_BUILD WINDOWS_BUILD WINE   (WINEPREFIX set by the caller; KEEP=1
# keeps the scratch folder and says where it is)
set -euo pipefail

linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine=$3
for tool in "$linux/veldir" "$linux/veldir-board" "$windows/veldir.exe"; do
  [[ -x "$tool" ]] || { echo "history check: $tool is not built" >&2; exit 1; }
done

scratch=$(mktemp -d)
if [[ -n "${KEEP:-}" ]]; then
  echo "history check: boards kept in $scratch"
else
  trap 'chattr -i "$scratch/locked" 2>/dev/null || true; rm -rf "$scratch"' EXIT
fi

checked=0
failed=0
fail() {
  echo "history check: $*" >&2
  failed=$((failed + 1))
}

# snapshot FOLDER: every file below FOLDER with its checksum, one line each, in order.
snapshot() {
  (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}

# run_in FOLDER TAG PROGRAM ARGS...: PROGRAM (linux or windows) run in FOLDER; standard output,
# standard error and the exit code go to TAG.out, TAG.err and TAG.rc in the scratch folder.
run_in() {
  local folder=$1 tag=$2 program=$3
  shift 3
  local command=("$linux/veldir")
  [[ $program == windows ]] && command=("$wine" "$windows/veldir.exe")
  (cd "$folder" && set +e && "${command[@]}" "$@" >"$scratch/$tag.out" 2>"$scratch/$tag.err" \
    </dev/null; echo $? >"$scratch/$tag.rc")
}

# same WHAT A B: counts a comparison, and a difference as a failure.
same() {
  checked=$((checked + 1))
  cmp -s "$2" "$3" || fail "$1: $(basename "$2") differs: $(diff <(od -c "$2") <(od -c "$3") | head -4 | tr '\n' ' ')"
}

# blanked LIST: the list with a JSON list's moment of writing blanked.
blanked() {
  LC_ALL=C sed -E '0,/^"generated":/s/^"generated":"[^"]*",$/"generated":"",/' -- "$1"
}

# older HISTORY: every date of the history a day earlier, as the next night sees it.
older() {
  LC_ALL=C awk -F '\t' -v OFS='\t' '
    function before(d) {
      return strftime("%Y-%m-%d", mktime(substr(d, 1, 4) " " substr(d, 6, 2) " " substr(d, 9, 2) " 12 0 0") - 86400)
    }
    NF == 4 { $3 = before($3); $4 = before($4) } { print }' "$1" >"$1.older"
  mv "$1.older" "$1"
}

# board NAME: the board of the description on standard input, in $scratch/NAME (a new one).
board() {
  rm -rf "${scratch:?}/$1"
  "$linux/veldir-board" - "$scratch/$1" >/dev/null
}

# The nights. A base "Closed" is closed on the second night; GAME.ZIP is removed on the second
# night and uploaded again on the third; NEW2.ZIP comes on the second night, NEW3.ZIP on the third.
night_board() {
  local night=$1
  echo 'status path="data/"'
  echo 'base "Main" file="MAIN"'
  echo '  entry "README.TXT" "read me first" blocks=2'
  [[ $night != 2 ]] && echo '  entry "GAME.ZIP" "a game" blocks=40'
  [[ $night != 1 ]] && echo '  entry "NEW2.ZIP" "came on the second night" blocks=9'
  [[ $night == 3 ]] && printf '  entry "CAF\\x82.ZIP" "came on the third night" blocks=5\n'
  if [[ $night == 2 ]]; then echo 'base "Closed" file="CLOSED" access="S255"'
  else echo 'base "Closed" file="CLOSED"'; fi
  echo '  entry "OLD.ARC" "an old file" blocks=12'
  echo 'base "Same file" file="MAIN" nodir'
}

mkdir -p "$scratch/histories"  # the carried history: none on the first night, which starts it
forms=(text --html --json)
for night in 1 2 3; do
  night_board "$night" | board "night$night"
  [[ $night == 1 ]] || older "$scratch/histories/carried"
  for form in "${forms[@]}"; do
    for new in "" --new=0 --new=7; do
      tag="night$night${form}${new}"
      for program in linux windows; do
        rm -rf "$scratch/run-$program"
        cp -a "$scratch/night$night" "$scratch/run-$program"
        if [[ -e "$scratch/histories/carried" ]]; then
          cp "$scratch/histories/carried" "$scratch/run-$program/HISTORY.TXT"
          # The second night's history as an editor on Windows may save it.
          [[ $program == windows && $night == 2 ]] &&
            sed -i 's/$/\r/' "$scratch/run-$program/HISTORY.TXT"
        fi
        arguments=(FILES.OUT --history=HISTORY.TXT)
        [[ $form != text ]] && arguments+=("$form")
        [[ -n $new ]] && arguments+=("$new")
        run_in "$scratch/run-$program" "$program" "$program" "${arguments[@]}"
      done
      for stream in out err rc; do
        same "$tag" "$scratch/linux.$stream" "$scratch/windows.$stream"
      done
      [[ "$(cat "$scratch/windows.rc")" == 0 ]] ||
        fail "$tag: exit code $(cat "$scratch/windows.rc"): $(tail -1 "$scratch/windows.err")"
      blanked "$scratch/run-linux/FILES.OUT" >"$scratch/linux.list"
      blanked "$scratch/run-windows/FILES.OUT" >"$scratch/windows.list"
      same "$tag" "$scratch/linux.list" "$scratch/windows.list"
      [[ $tag == night3text--new=0 ]] && cp "$scratch/windows.list" "$scratch/night3-new.txt"
      same "$tag history" "$scratch/run-linux/HISTORY.TXT" "$scratch/run-windows/HISTORY.TXT"
      checked=$((checked + 1))
      if grep -q $'\r' "$scratch/run-windows/HISTORY.TXT"; then
        fail "$tag: the new history holds a carriage return"
      fi
    done
  done
  cp "$scratch/run-windows/HISTORY.TXT" "$scratch/histories/carried"
done
# What the third night's --new=0 list must hold: its one new file, and neither GAME.ZIP (first
# listed on the first night, gone on the second), nor the files of the base closed for a night.
checked=$((checked + 1))
grep -q 'CAF' "$scratch/night3-new.txt" || fail "night 3, --new=0: the new file is not listed"
grep -qE 'GAME|OLD|NEW2|README' "$scratch/night3-new.txt" &&
  fail "night 3, --new=0: lists a file that is not new: $(grep -E 'GAME|OLD|NEW2|README' "$scratch/night3-new.txt")"

# Histories that cannot be used: each refused at start-up, the folder as it was.
night_board 3 | board refused
printf 'the previous list\r\n' >"$scratch/refused/FILES.TXT"
entry=$'MAIN\tREADME.TXT\t2026-12-01\t2026-12-02\n'
damaged=(
  "cut in the middle|veldir-history 1\n${entry:0:15}"
  "cut at a line end|veldir-history 1\n$entry"
  "another version|veldir-history 2\n${entry}end 1\n"
  "too few fields|veldir-history 1\nMAIN\tGAME.ZIP\t2026-12-01\nend 1\n"
  "not text|veldir-history 1\nMAIN\tGAME\x01.ZIP\t2026-12-01\t2026-12-01\nend 1\n"
  "CR LF, damaged|veldir-history 1\r\nMAIN\tGAME.ZIP\t2026-12-01\r\nend 1\r\n"
)
for case in "${damaged[@]}"; do
  what=${case%%|*}
  for program in linux windows; do
    rm -rf "$scratch/run-$program"
    cp -a "$scratch/refused" "$scratch/run-$program"
    printf "${case#*|}" >"$scratch/run-$program/HISTORY.TXT"
    snapshot "$scratch/run-$program" >"$scratch/$program.before"
    run_in "$scratch/run-$program" "$program" "$program" FILES.TXT --history=HISTORY.TXT --new=7
  done
  for stream in out err rc; do
    same "damaged history, $what" "$scratch/linux.$stream" "$scratch/windows.$stream"
  done
  checked=$((checked + 1))
  [[ "$(cat "$scratch/windows.rc")" == 1 ]] && grep -q '\*\* History file "HISTORY.TXT", line ' "$scratch/windows.out" ||
    fail "damaged history, $what: exit code $(cat "$scratch/windows.rc"), not refused with its line"
  snapshot "$scratch/run-windows" | cmp -s - "$scratch/windows.before" ||
    fail "damaged history, $what: files made or changed"
done

# refused_on_windows WHAT HISTORY [PREPARE]: veldir.exe given --history=HISTORY in a copy of the
# refused board (PREPARE run there first) ends with exit code 1 or a failure code, a report that
# names the history, and the folder as it was.
refused_on_windows() {
  local what=$1 history=$2 prepare=${3:-:}
  rm -rf "$scratch/run-windows"
  cp -a "$scratch/refused" "$scratch/run-windows"
  (cd "$scratch/run-windows" && eval "$prepare")
  snapshot "$scratch/run-windows" >"$scratch/windows.before"
  run_in "$scratch/run-windows" windows windows FILES.TXT "--history=$history"
  checked=$((checked + 1))
  [[ "$(cat "$scratch/windows.rc")" != 0 ]] || fail "$what: the run ended 0"
  grep -qF 'History file "' "$scratch/windows.out" ||
    fail "$what: the report does not name the history: $(tail -2 "$scratch/windows.out")"
  snapshot "$scratch/run-windows" | cmp -s - "$scratch/windows.before" ||
    fail "$what: files made or changed: $(diff <(snapshot "$scratch/run-windows") "$scratch/windows.before" | tr '\n' ' ')"
}
refused_on_windows "a folder" HISTORY.TXT 'mkdir HISTORY.TXT'
refused_on_windows "a device name" 'data\NUL.TXT'
refused_on_windows "the list in another letter case" files.txt
refused_on_windows "a board file, written with \\" 'DATA\main.DIR'
refused_on_windows "a board file, with a dot at the end" 'data\MAIN.DIR.'
entries=$'veldir-history 1\nMAIN\tREADME.TXT\t2026-12-01\t2026-12-02\nend 1\n'
refused_on_windows "the read-only attribute" HISTORY.TXT \
  "printf '%s' '$entries' >HISTORY.TXT && '$wine' cmd /c attrib +r HISTORY.TXT"
if [[ "$(id -u)" == 0 ]] && mkdir "$scratch/locked" && chattr +i "$scratch/locked" 2>/dev/null; then
  refused_on_windows "a folder that cannot be written" '..\locked\HISTORY.TXT'
  chattr -i "$scratch/locked"
  [[ -z "$(ls -A "$scratch/locked")" ]] || fail "the folder that cannot be written: files made there"
else
  echo "history check: no immutable folder here (not root, or no chattr): that case is left out"
fi

# temporaries FOLDER: the names of the temporary files in FOLDER, one a line.
temporaries() {
  (cd "$1" && compgen -G '.veldir-*.tmp' | sort) || true
}

# A run killed while it writes the history in a folder of its own; the next run there.
"$linux/veldir-board" --synthetic 2000 60000 "$scratch/long" --seed 5 >/dev/null
mkdir "$scratch/kept"
(cd "$scratch/long" && "$linux/veldir" FILES.TXT --history=../kept/linux.txt >/dev/null 2>&1)
(cd "$scratch/long" && exec "$wine" "$windows/veldir.exe" FILES.TXT '--history=..\kept\HISTORY.TXT' \
  >/dev/null 2>&1 </dev/null) &
run=$!
for ((i = 0; i < 3000; i++)); do
  [[ -n "$(temporaries "$scratch/kept")" ]] && break
  sleep 0.02
done
checked=$((checked + 1))
if ((i == 3000)); then
  fail "killed run: no temporary history within a minute"
  kill -9 "$run" 2>/dev/null || true
else
  kill -9 "$run" 2>/dev/null || fail "killed run: it had ended before it was killed"
fi
wait "$run" 2>/dev/null || true
sleep 0.5  # the server closes what the process had open
[[ -n "$(temporaries "$scratch/kept")" ]] || fail "killed run: no temporary history was left"
[[ ! -e "$scratch/kept/HISTORY.TXT" ]] || fail "killed run: a history was put in place"
checked=$((checked + 1))
run_in "$scratch/long" after-killed windows FILES.TXT '--history=..\kept\HISTORY.TXT'
[[ "$(cat "$scratch/after-killed.rc")" == 0 ]] ||
  fail "the run after the killed one: exit code $(cat "$scratch/after-killed.rc")"
[[ -z "$(temporaries "$scratch/kept")" ]] ||
  fail "the run after the killed one left: $(temporaries "$scratch/kept" | tr '\n' ' ')"
cmp -s "$scratch/kept/HISTORY.TXT" "$scratch/kept/linux.txt" ||
  fail "the run after the killed one did not write the history the Linux veldir writes"

# Runs at once on one history, each from a board of its own.
mkdir "$scratch/shared"
for seed in 1 2 3 4; do
  "$linux/veldir-board" --synthetic 20 20000 "$scratch/at-once$seed" --seed "$seed" >/dev/null
  (cd "$scratch/at-once$seed" && "$linux/veldir" FILES.TXT --history=ALONE.TXT >/dev/null 2>&1)
  sed '1d;$d' "$scratch/at-once$seed/ALONE.TXT" | cut -f1,2 >>"$scratch/shared.keys"
done
sort -u -o "$scratch/shared.keys" "$scratch/shared.keys"
checked=$((checked + 1))
pids=()
for seed in 1 2 3 4; do
  (cd "$scratch/at-once$seed" && exec "$wine" "$windows/veldir.exe" FILES.TXT \
    '--history=..\shared\HISTORY.TXT' >/dev/null 2>&1 </dev/null) &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || fail "runs at once: a run ended $?"
done
sed '1d;$d' "$scratch/shared/HISTORY.TXT" | cut -f1,2 | sort >"$scratch/shared.held"
cmp -s "$scratch/shared.keys" "$scratch/shared.held" ||
  fail "runs at once: $(comm -23 "$scratch/shared.keys" "$scratch/shared.held" | wc -l) entries lost, $(uniq -d "$scratch/shared.held" | wc -l) held twice"
[[ "$(tail -n 1 "$scratch/shared/HISTORY.TXT")" == "end $(wc -l <"$scratch/shared.keys")" ]] ||
  fail "runs at once: the history is not whole"

echo "history check: $checked checks, $failed failed"
((failed == 0))
