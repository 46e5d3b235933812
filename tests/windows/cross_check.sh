#!/usr/bin/env bash
# The cross-check: the programs of a cross build (veldir.exe and veldir-explain.exe under Wine,
# or an ARM or s390x build's veldir and veldir-explain under QEMU) against the native Linux
# build's, on the same boards, byte for byte: the list file, the transcript (standard output),
# standard error and the exit code. The boards: the demo board, the damaged boards the board
# builder can make, a board with DOS device names, one with a code page 437 file name, one whose
# folders end in a dot or a blank, and the bench's medium board (once more with a history of
# before, --history and --new: the new history compared too), all written by the native build's
# veldir-board.
# Usage: cross_check.sh LINUX_BUILD WINDOWS_BUILD WINE        (the Windows build, under Wine)
#        cross_check.sh LINUX_BUILD CROSS_BUILD linux RUNNER...  (a Linux cross build)
#   RUNNER: the command that runs one of the cross build's programs, such as
#           qemu-aarch64 /usr/aarch64-linux-gnu/lib/ld-linux-aarch64.so.1 --library-path ...
# On Windows the programs are .exe files and the board's names are UTF-8 on the Windows side.
# (For Wine, WINEPREFIX set by the caller; KEEP=1 keeps the scratch folder and says where it is.)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
linux=$(cd "$1" && pwd)
cross=$(cd "$2" && pwd)
if [[ ${3:-} == linux ]]; then
  system=linux
  suffix=
  runner=("${@:4}")
else
  system=windows
  suffix=.exe
  runner=("${@:3}")
fi
((${#runner[@]})) || { echo "cross-check: no program runner given" >&2; exit 2; }
for tool in "$linux/veldir" "$linux/veldir-explain" "$linux/veldir-board" \
  "$cross/veldir$suffix" "$cross/veldir-explain$suffix"; do
  [[ -x "$tool" ]] || { echo "cross-check: $tool is not built" >&2; exit 1; }
done

scratch=$(mktemp -d)
if [[ -n "${KEEP:-}" ]]; then
  echo "cross-check: boards and outputs kept in $scratch"
else
  trap 'rm -rf "$scratch"' EXIT
fi

compared=0
failed=0

# run_in FOLDER TAG COMMAND...: runs a program in a board's folder; its standard output, standard
# error and exit code go to TAG.out, TAG.err and TAG.rc beside the folder.
run_in() {
  local folder=$1 tag=$2
  shift 2
  (cd "$folder" && set +e && "$@" >"../$tag.out" 2>"../$tag.err" </dev/null; echo $? >"../$tag.rc")
}

# same NAME A B: counts a comparison, and a difference as a failure (shown from its start).
same() {
  local name=$1 a=$2 b=$3
  compared=$((compared + 1))
  if ! cmp -s "$a" "$b"; then
    echo "cross-check: $name differs ($(basename "$a"))" >&2
    diff <(od -c "$a" | head -20) <(od -c "$b" | head -20) >&2 || true
    failed=$((failed + 1))
  fi
}

# check NAME ARGS...: the board in $scratch/NAME/board is copied to linux/ and cross/ (on
# Windows the latter changed by $windows_rename, where set), veldir runs with ARGS and
# veldir-explain with none in each copy, and everything they left is compared.
check() {
  local name=$1
  shift
  cp -a "$scratch/$name/board" "$scratch/$name/linux"
  cp -a "$scratch/$name/board" "$scratch/$name/cross"
  if [[ $system == windows && -n "${windows_rename:-}" ]]; then
    (cd "$scratch/$name/cross" && eval "$windows_rename")
  fi
  run_in "$scratch/$name/linux" linux "$linux/veldir" "$@"
  run_in "$scratch/$name/cross" cross "${runner[@]}" "$cross/veldir$suffix" "$@"
  run_in "$scratch/$name/linux" linux-explain "$linux/veldir-explain"
  run_in "$scratch/$name/cross" cross-explain "${runner[@]}" "$cross/veldir-explain$suffix"
  for stream in out err rc; do
    same "$name" "$scratch/$name/linux.$stream" "$scratch/$name/cross.$stream"
    same "$name explain" "$scratch/$name/linux-explain.$stream" \
      "$scratch/$name/cross-explain.$stream"
  done
  for file in FILES.TXT HISTORY.TXT; do
    if [[ -e "$scratch/$name/linux/$file" || -e "$scratch/$name/cross/$file" ]]; then
      same "$name" "$scratch/$name/linux/$file" "$scratch/$name/cross/$file"
    fi
  done
}

# build NAME: the board of the description on standard input, in $scratch/NAME/board.
build() {
  mkdir -p "$scratch/$1"
  "$linux/veldir-board" - "$scratch/$1/board" >/dev/null
}

build demo <"$root/tools/demo_board.txt"
printf '%s\r\n' "A header line" "and another" >"$scratch/demo/board/header.txt"
check demo FILES.TXT header.txt

# A visible base with an extended description and a hidden one, then each damage in turn.
# shellcheck source=tools/board_set.sh
. "$root/tools/board_set.sh"
for i in "${!damages[@]}"; do
  printf '%s\n%s\n' "$base_board" "${damages[$i]}" | build "damage$i"
  check "damage$i" FILES.TXT
done
# Record files that are folders: they open as missing files.
for file in status.dat data/uploads.dat data/GENERAL.dir; do
  name="folder-${file//\//-}"
  printf '%s\nremove "%s"\n' "$base_board" "$file" | build "$name"
  mkdir "$scratch/$name/board/$file"
  check "$name" FILES.TXT
done

# Bases whose files have DOS device names: on Windows each names a device in every folder, and
# opens as a missing file, as the name is missing on Linux (on both sides of a Linux check).
build devices <<'BOARD'
status path="data/"
base "Console" file="CON"
  entry "A.ZIP" "never read"
base "Printer" file="data2/prn"
base "Ports" file="COM1"
base "Null" file="nul.x"
base "Aux" file="Aux"
base "Plain" file="PLAIN"
  entry "B.ZIP" "listed"
BOARD
rm -f "$scratch/devices/board/data/CON.dir" "$scratch/devices/board/data/COM1.dir" \
  "$scratch/devices/board/data/nul.x.dir" "$scratch/devices/board/data/Aux.dir"
rm -rf "$scratch/devices/board/data/data2"
check devices FILES.TXT

# A base whose file name holds byte 142 of code page 437: the Linux board's file is named with
# that byte, the Windows board's with "Ä" (Wine keeps the system's names in UTF-8); a Linux
# cross build's with the byte too.
build cp437 <<'BOARD'
status path="data/"
base "Umlaut" file="\x8ERGER"
  entry "C.ZIP" "found by its name"
BOARD
windows_rename=$'mv "data/\x8ERGER.dir" "data/\xC3\x84RGER.dir"'
check cp437 FILES.TXT
windows_rename=

# A base whose directory file is found by its 8.3 form, with bytes above 127 past the cut: both
# programs cut at the eighth character (byte 142, "Ä" on Windows), not inside one.
build cp437-short <<'BOARD'
status path="data/"
base "Cut" file="ABCDEFG\x8E\x99\xB0"
  entry "D.ZIP" "found by its 8.3 form"
BOARD
mv "$scratch/cp437-short/board/data/ABCDEFG"$'\x8E\x99\xB0'.dir \
  "$scratch/cp437-short/board/data/ABCDEFG"$'\x8E'.dir
windows_rename=$'mv "data/ABCDEFG\x8E.dir" "data/ABCDEFG\xC3\x84.dir"'
check cp437-short FILES.TXT
windows_rename=

# A data path whose folder ends in a dot, and a base's folder that ends in a blank: Windows
# drops the dot itself, Linux has no folder of either name; both find data and data/extra by the
# board's rule, and veldir-explain names it.
printf '%s\n' "$dots_board" | build dots
check dots FILES.TXT

# The bench's medium board.
mkdir -p "$scratch/medium"
"$linux/veldir-board" --synthetic 2000 32000 "$scratch/medium/board" --seed 7 \
  --verbose-share 0.5 --hidden-share 0.2 >/dev/null
check medium FILES.TXT

# The history kept with --history, and the new files of --new: the medium board with a
# history of before that lacks one entry in three and holds one entry the board no longer has,
# its lines ended in CR LF; the list, the new history, and the note on standard error.
mkdir -p "$scratch/medium-history"
cp -a "$scratch/medium/board" "$scratch/medium-history/board"
(cd "$scratch/medium/board" && "$linux/veldir" "$scratch/medium-history/all.txt" \
  --history="$scratch/medium-history/all.hist" >/dev/null 2>&1)
LC_ALL=C awk -F '\t' -v OFS='\t' '
  NR == 1 { printf "%s\r\n", $0; next }
  /^end / { printf "GONE\tGONE.ZIP\t2026-01-01\t2026-12-20\r\nend %d\r\n", kept + 1; next }
  NR % 3 != 0 { $3 = "2026-11-30"; $4 = "2026-12-01"; printf "%s\r\n", $0; kept++ }' \
  "$scratch/medium-history/all.hist" >"$scratch/medium-history/board/HISTORY.TXT"
check medium-history FILES.TXT --history=HISTORY.TXT --new=7

echo "cross-check: $compared comparisons, $failed differ"
((failed == 0))
