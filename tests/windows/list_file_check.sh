#!/usr/bin/env bash
# veldir.exe's list file under Wine, through the program:
# - The guard: a list file that Windows would make into one of the board's files (a directory
#   file that uploads.dat names but that is missing, user.lst) is refused with "Unable to open
#   output file" and nothing is made, however the name is written: "\" or "/", another letter
#   case (Windows folds every letter, "ä" and "Ä" too), ".\", a dot or a blank at its end (which
#   Windows drops). A name of no board file is still allowed.
# Usage: list_file_check.sh LINUX_BUILD WINDOWS_BUILD WINE   (WINEPREFIX set by the caller; KEEP=1
# keeps the scratch folder and says where it is)
set -euo pipefail

linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine=$3
for tool in "$linux/veldir-board" "$windows/veldir.exe"; do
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

echo "list file check: $checked checks, $failed failed"
((failed == 0))
