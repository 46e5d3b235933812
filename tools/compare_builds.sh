#!/usr/bin/env bash
# Compares the programs of two builds byte for byte: veldir (the text list, --utf8, --html,
# --json) and veldir-explain (text and --json) run with the same arguments on the same boards,
# one build after the other in the same folder, each on a fresh copy of the board. Compared:
# standard output, standard error, the exit code, and every file the folder holds after the run
# (the list files, and the board's own files, which no run may change). For a change that must
# not change behaviour: build the commit before it into OLD_BUILD, then
#   tools/compare_builds.sh OLD_BUILD NEW_BUILD
# The boards: the demo board, the damaged boards the board builder makes, record files that are
# folders, DOS device names, code page 437 names, names ending in dots and blanks, the bench's
# medium and large boards, boards copied from DOS in lower case under VELDIR_DRIVE_C, and
# refused and failing runs. Not run by `make test`: it needs a build from before.
# KEEP=1 keeps the scratch folder and says where it is.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
old=$(cd "${1:?usage: compare_builds.sh OLD_BUILD NEW_BUILD}" && pwd)
new=$(cd "${2:?usage: compare_builds.sh OLD_BUILD NEW_BUILD}" && pwd)
for build in "$old" "$new"; do
  for tool in veldir veldir-explain veldir-board; do
    [[ -x "$build/$tool" ]] || { echo "compare: $build/$tool is not built" >&2; exit 1; }
  done
done
board_tool=$new/veldir-board

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-compare.XXXXXX")
if [[ -n "${KEEP:-}" ]]; then
  echo "compare: boards and outputs kept in $scratch"
else
  trap 'chmod -R u+rwx "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
fi

runs=0
compared=0
failed=0

# The sum of a file's bytes; a JSON list's with the moment it was generated blanked, as two
# runs a second apart write it otherwise alike (its first "generated" line: a prefile's line
# in it cannot start so, its quotes being escaped).
file_sum() {
  if [[ $(head -c 23 -- "$1" | tr -d '\0') == '{"schema":"veldir-list/' ]]; then
    LC_ALL=C sed -E '0,/^"generated":/s/^"generated":"[^"]*",$/"generated":"",/' -- "$1" | sha256sum |
      cut -d' ' -f1
  else
    sha256sum <"$1" | cut -d' ' -f1
  fi
}

# The state of a folder after a run: every entry's name and kind, and the sum of each file's
# bytes, in byte order. A file with other hard links (a board file of a linked copy) is named,
# not read.
folder_state() {
  (cd "$1" && {
    find . -mindepth 1 -printf '%y %n %P\n'
    find . -type f -links 1 -print0 | while IFS= read -r -d '' file; do
      printf '%s  %s\n' "$(file_sum "$file")" "$file"
    done
  } | LC_ALL=C sort)
}

# same LABEL A B: one comparison; a difference is shown from its start.
same() {
  compared=$((compared + 1))
  if ! cmp -s "$2" "$3"; then
    echo "compare: $1 differs ($(basename "$2"))" >&2
    diff <(od -c "$2" | head -12) <(od -c "$3" | head -12) >&2 || true
    failed=$((failed + 1))
  fi
}

# run_both BOARD LABEL SETUP PROGRAM ARGS...: runs PROGRAM of each build with ARGS on a fresh
# copy of the board in $scratch/BOARD/board, in the folder $scratch/BOARD/work (the same name for
# both builds), after the shell command SETUP (run in that folder, may be empty), with the
# environment of the array run_env; then compares what the two runs left. Standard input is
# /dev/null; standard output goes to a file unless out_target names another place. With
# link_copy set the copy is of hard links (the bench's boards, which no run writes).
run_both() {
  local board=$1 label=$2 setup=$3 program=$4
  shift 4
  local side build work=$scratch/$board/work
  runs=$((runs + 1))
  for side in old new; do
    build=${!side}
    chmod -R u+rwx "$work" 2>/dev/null || true
    rm -rf "$work"
    cp -a ${link_copy:+-l} "$scratch/$board/board" "$work"
    (cd "$work" && eval "$setup")
    local out=$scratch/$board/$side.out
    (cd "$work" && set +e &&
      env "${run_env[@]}" "$build/$program" "$@" >"${out_target:-$out}" 2>"$scratch/$board/$side.err" \
        </dev/null
      echo $? >"$scratch/$board/$side.rc")
    [[ -z "${out_target:-}" ]] || : >"$out"
    chmod -R u+rwx "$work" 2>/dev/null || true
    folder_state "$work" >"$scratch/$board/$side.state"
  done
  for stream in out err rc state; do
    same "$board: $label" "$scratch/$board/old.$stream" "$scratch/$board/new.$stream"
  done
}

# check BOARD ARGS...: veldir with ARGS in each form, then veldir-explain alone and with the same
# command line, as text and as JSON. With few set: veldir with ARGS, as text and --json, and
# veldir-explain alone.
check() {
  local board=$1
  shift
  echo "compare: $board $*"
  run_both "$board" "veldir $*" "" veldir "$@"
  local form forms=(--utf8 --html --json)
  [[ -z "${few:-}" ]] || forms=(--json)
  if (($#)); then
    for form in "${forms[@]}"; do
      run_both "$board" "veldir $* $form" "" veldir "$@" "$form"
    done
  fi
  run_both "$board" "veldir-explain" "" veldir-explain
  [[ -z "${few:-}" ]] || return 0
  run_both "$board" "veldir-explain --json" "" veldir-explain --json
  if (($#)); then
    run_both "$board" "veldir-explain $*" "" veldir-explain "$@"
    run_both "$board" "veldir-explain $* --json" "" veldir-explain "$@" --json
  fi
}

# build BOARD: the board of the description on standard input, in $scratch/BOARD/board.
build() {
  mkdir -p "$scratch/$1"
  "$board_tool" - "$scratch/$1/board" >/dev/null
}

# lower_case FOLDER: every name below FOLDER made lower case, as a copy from a DOS disk has it.
lower_case() {
  local name lower
  (cd "$1" && find . -depth -mindepth 1) | while read -r name; do
    lower=${name##*/}
    lower=${lower,,}
    [[ $lower == "${name##*/}" ]] || mv "$1/$name" "$1/${name%/*}/$lower"
  done
}

run_env=()
out_target=

# The demo board with a prefile; the second run finds the list of the first.
build demo <"$root/tools/demo_board.txt"
printf '%s\r\n' "A header line" "and another" >"$scratch/demo/board/header.txt"
check demo FILES.TXT header.txt
check demo FILES.TXT header.txt -s90 -d90 -o40 -aA -v
check demo files.txt /s10 /aZ
run_both demo "veldir twice" "'$new/veldir' FILES.TXT >/dev/null" veldir FILES.TXT header.txt

# Refused and failing runs on the demo board.
run_both demo "no argument" "" veldir
run_both demo "--help" "" veldir --help
run_both demo "--version" "" veldir --version
run_both demo "/?" "" veldir "/?"
run_both demo "two forms" "" veldir FILES.TXT --html --json
for listed in status.dat data/uploads.dat DATA/UPLOADS.DAT data/verbose.dat data/user.lst \
  data/MAIN.dir data/main.DIR header.txt missing/FILES.TXT data; do
  run_both demo "list file $listed" "" veldir "$listed" header.txt
done
run_both demo "list file a link to status.dat" "ln -s status.dat LINK.TXT" veldir LINK.TXT
run_both demo "prefile missing" "" veldir FILES.TXT missing.txt
run_both demo "prefile a folder" "" veldir FILES.TXT data
run_both demo "list file on a full disk" "" veldir /dev/full
out_target=/dev/full run_both demo "standard output on a full disk" "" veldir FILES.TXT
out_target=/dev/full run_both demo "explain's output on a full disk" "" veldir-explain
run_both demo "explain refused" "" veldir-explain --bogus
run_both demo "explain --help" "" veldir-explain --help
run_both demo "explain --version" "" veldir-explain --version
run_both demo "explain list file status.dat" "" veldir-explain status.dat
run_both demo "list file in a folder that may not be written" "mkdir locked && chmod 555 locked" \
  veldir locked/FILES.TXT
run_env=(VELDIR_READ_ONLY=1)
check demo FILES.TXT
run_env=(TERM=dumb NO_COLOR=1)
check demo FILES.TXT
run_env=()

# A visible base with an extended description and a hidden one, then each damage in turn.
# shellcheck source=tools/board_set.sh
. "$root/tools/board_set.sh"
for i in "${!damages[@]}"; do
  printf '%s\n%s\n' "$base_board" "${damages[$i]}" | build "damage$i"
  check "damage$i" FILES.TXT
done
# Every length byte one past its field.
build long-fields <<BOARD
status path="data/"
base "$(printf 'N%.0s' {1..40})" namelen=255 file="$(printf 'F%.0s' {1..121})" filelen=255 accesslen=255
  entry "ABCDEFGH.ZIP" "$(printf 'D%.0s' {1..60})" namelen=255 desclen=255 blocks=8 points=3
BOARD
check long-fields FILES.TXT
# Record files that are folders open as missing files; a directory file that may not be read is
# passed over (as root, where rights do not hold, it is listed by both alike).
for file in status.dat data/uploads.dat data/GENERAL.dir data/verbose.dat; do
  name="folder-${file//\//-}"
  printf '%s\nremove "%s"\n' "$base_board" "$file" | build "$name"
  mkdir "$scratch/$name/board/$file"
  check "$name" FILES.TXT
done
printf '%s\n' "$base_board" | build unreadable
chmod 000 "$scratch/unreadable/board/data/GENERAL.dir"
check unreadable FILES.TXT

# Bases whose directory files have DOS device names.
build devices <<'BOARD'
status path="data/"
base "Console" file="CON"
  entry "A.ZIP" "never read"
base "Printer" file="data2/prn"
base "Ports" file="COM1"
base "Plain" file="PLAIN"
  entry "B.ZIP" "listed"
BOARD
rm -f "$scratch/devices/board/data/CON.dir" "$scratch/devices/board/data/COM1.dir"
rm -rf "$scratch/devices/board/data/data2"
check devices FILES.TXT

# Code page 437 names: one as it stands, one found by its 8.3 form with bytes past the cut.
build cp437 <<'BOARD'
status path="data/"
base "Umlaut" file="\x8ERGER"
  entry "C.ZIP" "found by its name"
base "Cut" file="ABCDEFG\x8E\x99\xB0"
  entry "D.ZIP" "found by its 8.3 form"
BOARD
mv "$scratch/cp437/board/data/ABCDEFG"$'\x8E\x99\xB0'.dir \
  "$scratch/cp437/board/data/ABCDEFG"$'\x8E'.dir
check cp437 FILES.TXT

# Names ending in dots and blanks.
printf '%s\n' "$dots_board" | build dots
check dots FILES.TXT

# Boards copied from DOS: the demo board and the bench's medium board with the data path
# C:\BBS\DATA\, every name in lower case, in a folder that VELDIR_DRIVE_C names; and the same
# demo board with C: a plain folder beside status.dat.
sed 's|^status path="data/"|status path="C:\\\\BBS\\\\DATA\\\\"|' "$root/tools/demo_board.txt" |
  build dos-demo
check dos-demo FILES.TXT
mv "$scratch/dos-demo/board/C:" "$scratch/dos-demo/board/drive-c"
lower_case "$scratch/dos-demo/board/drive-c"
run_env=("VELDIR_DRIVE_C=$scratch/dos-demo/work/drive-c")
check dos-demo FILES.TXT
run_env=("VELDIR_DRIVE_C=$scratch/dos-demo/work/missing")
check dos-demo FILES.TXT
run_env=()
mkdir -p "$scratch/dos-medium"
"$board_tool" --synthetic 2000 32000 "$scratch/dos-medium/board" --seed 7 --verbose-share 0.5 \
  --hidden-share 0.2 --data-path 'C:\BBS\DATA\' >/dev/null
mv "$scratch/dos-medium/board/C:" "$scratch/dos-medium/board/drive-c"
lower_case "$scratch/dos-medium/board/drive-c"
run_env=("VELDIR_DRIVE_C=$scratch/dos-medium/work/drive-c")
check dos-medium FILES.TXT
run_env=()

# The bench's boards.
for board in "medium 2000 32000" "large 10000 1000000"; do
  read -r name bases entries <<<"$board"
  mkdir -p "$scratch/$name"
  "$board_tool" --synthetic "$bases" "$entries" "$scratch/$name/board" --seed 7 \
    --verbose-share 0.5 --hidden-share 0.2 >/dev/null
  if [[ $name == large ]]; then
    link_copy=1 few=1 check "$name" FILES.TXT
  else
    link_copy=1 check "$name" FILES.TXT
  fi
  rm -rf "$scratch/$name"
done

echo "compare: $runs runs, $compared comparisons, $failed differ"
((failed == 0))
