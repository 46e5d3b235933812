#!/usr/bin/env bash
# veldir.exe's list file under Wine, through the program:
# - The guard: a list file that Windows would make into one of the board's files (a directory
#   file that uploads.dat names but that is missing, user.lst) is refused with "Unable to open
#   output file" and nothing is made, however the name is written: "\" or "/", another letter
#   case (Windows folds every letter, "ä" and "Ä" too), ".\", a dot or a blank at its end (which
#   Windows drops). A name of no board file is still allowed.
# - Runs ended from outside (kill -9 of the program, as TerminateProcess ends it) leave their
#   temporary list beside the list; the next run that replaces the list removes them (but one of
#   another owner), and the previous list stays as it was until then.
# - A list with a second hard link, which is not moved over: a failed run leaves both links as
#   they were, a good one writes both, and nothing is left in the system's temporary folder,
#   a run ended from outside included.
# Usage: list_file_check.sh LINUX_BUILD WINDOWS_BUILD WINE   (WINEPREFIX set by the caller; KEEP=1
# keeps the scratch folder and says where it is)
set -euo pipefail

linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine=$3
for tool in "$linux/veldir" "$linux/veldir-board" "$windows/veldir.exe"; do
  [[ -x "$tool" ]] || { echo "list file check: $tool is not built" >&2; exit 1; }
done

scratch=$(mktemp -d)
if [[ -n "${KEEP:-}" ]]; then
  echo "list file check: boards kept in $scratch"
else
  trap 'rm -rf "$scratch"' EXIT
fi

checked=0
failed=0
fail() {
  echo "list file check: $*" >&2
  failed=$((failed + 1))
}

# snapshot FOLDER: every file below FOLDER with its checksum, one line each, in order.
snapshot() {
  (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}

# veldir_in FOLDER TAG ARGS...: veldir.exe run in FOLDER; standard output and error go to
# TAG.out, the exit code to TAG.rc, in the scratch folder.
veldir_in() {
  local folder=$1 tag=$2
  shift 2
  (cd "$folder" && set +e && "$wine" "$windows/veldir.exe" "$@" >"$scratch/$tag.out" 2>&1 \
    </dev/null; echo $? >"$scratch/$tag.rc")
}

# A board whose data path is "data\", with two bases whose directory files are missing.
"$linux/veldir-board" - "$scratch/guard" >/dev/null <<'BOARD'
status path="data\\"
base "General" file="GENERAL"
  entry "FOO.ZIP" "A file" blocks=1
base "Cdrom" file="CDROM" nodir
base "Umlaut" file="\x8ERGER" nodir
BOARD
snapshot "$scratch/guard" >"$scratch/guard.files"

refused=('data\CDROM.dir' 'DATA\cdrom.dir' '.\data\CDROM.dir' 'data/CDROM.dir.' 'data/CDROM.dir '
  'data\user.lst' 'data\ärger.dir')
for name in "${refused[@]}"; do
  checked=$((checked + 1))
  rm -rf "$scratch/run"
  cp -a "$scratch/guard" "$scratch/run"
  veldir_in "$scratch/run" guard "$name"
  [[ "$(cat "$scratch/guard.rc")" == 1 ]] ||
    fail "\"$name\": exit code $(cat "$scratch/guard.rc"), not 1"
  # (The message shows the name's bytes as code page 437 glyphs: "ä" is two of them.)
  grep -qF '** Unable to open output file "' "$scratch/guard.out" ||
    fail "\"$name\": not refused: $(tail -1 "$scratch/guard.out")"
  snapshot "$scratch/run" | cmp -s - "$scratch/guard.files" ||
    fail "\"$name\": files made or changed: $(diff <(snapshot "$scratch/run") "$scratch/guard.files" | tr '\n' ' ')"
done

for name in 'data\FILES.TXT' FILES.TXT; do
  checked=$((checked + 1))
  rm -rf "$scratch/run"
  cp -a "$scratch/guard" "$scratch/run"
  veldir_in "$scratch/run" allowed "$name"
  [[ "$(cat "$scratch/allowed.rc")" == 0 ]] ||
    fail "\"$name\": exit code $(cat "$scratch/allowed.rc"), not 0: $(tail -1 "$scratch/allowed.out")"
  grep -q "FOO.ZIP" "$scratch/run/${name//\\//}" 2>/dev/null || fail "\"$name\": no list written"
done

# temporaries FOLDER: the names of the temporary list files in FOLDER, one a line.
temporaries() {
  (cd "$1" && compgen -G '.veldir-*.tmp' | sort) || true
}

# killed_run FOLDER: starts veldir.exe FILES.TXT in FOLDER, waits until a temporary file that was
# not there before shows that its list is being written (in FOLDER, or in the system's temporary
# folder where $2 names it), and ends it with kill -9.
killed_run() {
  local folder=$1 watched=${2:-$1}
  local before
  before=$(temporaries "$watched")
  (cd "$folder" && exec "$wine" "$windows/veldir.exe" FILES.TXT >/dev/null 2>&1 </dev/null) &
  local run=$! i
  for ((i = 0; i < 3000; i++)); do
    [[ -n "$(comm -13 <(echo "$before") <(temporaries "$watched"))" ]] && break
    sleep 0.02
  done
  ((i < 3000)) || fail "$folder: no temporary list file within a minute"
  kill -9 "$run" 2>/dev/null || fail "$folder: the run had ended before it was killed"
  wait "$run" 2>/dev/null || true
}

previous=$'the previous list\r'
"$linux/veldir-board" --synthetic 6000 96000 "$scratch/long" --seed 3 >/dev/null
printf '%s\n' "$previous" >"$scratch/long/FILES.TXT"
cp -a "$scratch/long" "$scratch/long-linux"
(cd "$scratch/long-linux" && "$linux/veldir" FILES.TXT >/dev/null)

checked=$((checked + 1))
for run in 1 2 3; do killed_run "$scratch/long"; done
[[ "$(cat "$scratch/long/FILES.TXT")" == "$previous" ]] || fail "killed runs: the previous list changed"
leftover=$(temporaries "$scratch/long" | head -1)
[[ -n "$leftover" ]] || fail "killed runs: no temporary file was left"
# One of the same pattern and an ended run's process, but another owner's (Wine tells a file's
# owner by its Unix owner): it stays.
others=""
if [[ -n "$leftover" && "$(id -u)" == 0 ]]; then
  others=${leftover%-*}-0.tmp
  echo "another user's" >"$scratch/long/$others"
  chown 65534 "$scratch/long/$others"
fi
veldir_in "$scratch/long" after-killed FILES.TXT
[[ "$(cat "$scratch/after-killed.rc")" == 0 ]] ||
  fail "the run after the killed ones: exit code $(cat "$scratch/after-killed.rc")"
left=$(temporaries "$scratch/long")
[[ "$left" == "$others" ]] || fail "the run after the killed ones left: [$(echo $left)], not [$others]"
[[ -z "$others" ]] || rm -f "$scratch/long/$others"
cmp -s "$scratch/long/FILES.TXT" "$scratch/long-linux/FILES.TXT" ||
  fail "the run after the killed ones did not write the list the Linux veldir writes"

# The system's temporary folder, as veldir.exe sees it (GetTempPathW: %TEMP% here).
system_temporary=$("$wine" winepath -u "$("$wine" cmd /c 'echo %TEMP%' | tr -d '\r')" | tr -d '\r')
[[ -d "$system_temporary" ]] || fail "no temporary folder: $system_temporary"
copies() {
  (cd "$system_temporary" && compgen -G '.veldir-*' | sort) || true
}
copies_before=$(copies)

# linked_as_before TAG: both links of the list hold the previous list, and nothing new is in the
# temporary folder.
linked_as_before() {
  local tag=$1
  for link in FILES.TXT other.txt; do
    [[ "$(cat "$scratch/linked/$link")" == "$previous" ]] || fail "$tag: $link changed"
  done
  [[ "$(copies)" == "$copies_before" ]] || fail "$tag: left in $system_temporary: $(copies)"
}

"$linux/veldir-board" - "$scratch/linked" >/dev/null <<'BOARD'
status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "the first file" blocks=8
BOARD
printf '%s\n' "$previous" >"$scratch/linked/FILES.TXT"
ln "$scratch/linked/FILES.TXT" "$scratch/linked/other.txt"

checked=$((checked + 1))
mv "$scratch/linked/data/uploads.dat" "$scratch/uploads.dat"
veldir_in "$scratch/linked" linked-failed FILES.TXT
[[ "$(cat "$scratch/linked-failed.rc")" == 1 ]] ||
  fail "linked, uploads.dat missing: exit code $(cat "$scratch/linked-failed.rc"), not 1"
linked_as_before "linked, uploads.dat missing"
mv "$scratch/uploads.dat" "$scratch/linked/data/uploads.dat"

checked=$((checked + 1))
veldir_in "$scratch/linked" linked-good FILES.TXT
[[ "$(cat "$scratch/linked-good.rc")" == 0 ]] ||
  fail "linked: exit code $(cat "$scratch/linked-good.rc"): $(tail -1 "$scratch/linked-good.out")"
grep -q "ONE.ZIP" "$scratch/linked/FILES.TXT" || fail "linked: FILES.TXT holds no new list"
cmp -s "$scratch/linked/FILES.TXT" "$scratch/linked/other.txt" || fail "linked: the links differ"
[[ "$(stat -c %h "$scratch/linked/FILES.TXT")" == 2 ]] || fail "linked: the links were parted"
[[ "$(copies)" == "$copies_before" ]] || fail "linked: left in $system_temporary: $(copies)"

# A long run on a hard-linked list, ended from outside: the system deletes the copy.
checked=$((checked + 1))
printf '%s\n' "$previous" >"$scratch/long/FILES.TXT"
ln "$scratch/long/FILES.TXT" "$scratch/long/other.txt"
killed_run "$scratch/long" "$system_temporary"
sleep 0.5  # the server closes what the process had open
for link in FILES.TXT other.txt; do
  [[ "$(cat "$scratch/long/$link")" == "$previous" ]] || fail "linked, killed: $link changed"
done
[[ "$(copies)" == "$copies_before" ]] || fail "linked, killed: left in $system_temporary: $(copies)"

echo "list file check: $checked checks, $failed failed"
((failed == 0))
