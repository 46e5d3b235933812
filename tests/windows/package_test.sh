#!/usr/bin/env bash
# Makes the Windows zip of a cross build in a scratch folder and checks what a sysop unpacks: one
# folder named after the package holding exactly the three programs and the eight texts; the
# texts plain (printable bytes and CR LF line ends only), each the project's own text for Windows,
# the manual pages rendered, and none holding an instruction that only Linux has (cron, apt-get,
# signals, /srv paths, a link named C:); the programs stripped 64-bit PE files; and, run under
# Wine from the unpacked folder, veldir.exe and veldir-explain.exe telling the project's version,
# veldir-board.exe writing the sample board that veldir.exe then lists, as README.txt says, and
# the scheduled task's veldir-nightly.cmd keeping its log and ending with veldir's exit code.
#   package_test.sh <cpack> <windows build dir> <source dir> <project version> <wine>
# (WINEPREFIX set by the caller)
set -euo pipefail

cpack_command=$1
build_dir=$2
source_dir=$3
version=$4
wine=$5

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

top=veldir-$version-windows-x86_64
if ! "$cpack_command" -G ZIP --config "$build_dir/CPackConfig.cmake" -B "$scratch" \
  >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
fi
zip=$scratch/$top.zip
made=$(cd "$scratch" && ls -- *.zip 2>/dev/null || true)
[[ $made == "$top.zip" ]] || { echo "FAIL: cpack made [$made], expected $top.zip"; exit 1; }

# Exactly these files, in the one top folder (folder entries left out of the comparison).
programs=(veldir.exe veldir-explain.exe veldir-board.exe)
texts=(README.txt LICENSE.txt veldir-manual.txt veldir-explain-manual.txt
  veldir-board-manual.txt sample-board.txt veldir-nightly.cmd veldir-list.schema.json)
expected=$(printf "$top/%s\n" "${programs[@]}" "${texts[@]}" | sort)
listed=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
[[ $listed == "$expected" ]] ||
  fail "the zip holds:"$'\n'"$listed"$'\n'"expected:"$'\n'"$expected"

mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
folder=$scratch/unpacked/$top

# plain_text FILE: no byte below 32 but CR and LF, no DEL, every line ended by CR LF.
plain_text() {
  local file=$1 name control='[\x00-\x09\x0b\x0c\x0e-\x1f\x7f]'
  name=$(basename "$file")
  if LC_ALL=C grep -q -P "$control" "$file"; then
    fail "$name holds control bytes:"$'\n'"$(LC_ALL=C grep -n -m 3 -P "$control" "$file" | od -c | head -5)"
  fi
  if LC_ALL=C grep -q -P '\r.' "$file" || LC_ALL=C grep -q -v -P '\r$' "$file" ||
    [[ $(tail -c 2 "$file" | od -An -c | tr -d ' ') != '\r\n' ]]; then
    fail "$name has a line not ended by CR LF"
  fi
}

for text in "${texts[@]}"; do
  file=$folder/$text
  if [[ ! -s $file ]]; then
    fail "$text is missing or empty"
    continue
  fi
  plain_text "$file"
done

# The texts written for Windows, the licence, the sample board's description and the JSON list's
# schema, only their line ends changed.
for pair in README.txt:docs/windows/README.txt LICENSE.txt:LICENSE \
  sample-board.txt:tools/demo_board.txt veldir-nightly.cmd:docs/windows/veldir-nightly.cmd \
  veldir-list.schema.json:docs/veldir-list.schema.json; do
  text=${pair%%:*}
  [[ -f $folder/$text ]] || continue
  tr -d '\r' <"$folder/$text" | cmp -s - "$source_dir/${pair#*:}" ||
    fail "$text is not ${pair#*:} with CR LF line ends"
done

# A rendered page: its heading, its sections, the version in its footer, no roff request left.
for name in veldir veldir-explain veldir-board; do
  file=$folder/$name-manual.txt
  [[ -f $file ]] || continue
  page=$(tr -d '\r' <"$file")
  upper=${name^^}
  grep -q "^$upper(1) .* $upper(1)\$" <<<"$page" || fail "$name-manual.txt has no page heading"
  for section in NAME SYNOPSIS DESCRIPTION; do
    grep -qx "$section" <<<"$page" || fail "$name-manual.txt has no $section section"
  done
  grep -q "^veldir $version .* $upper(1)\$" <<<"$page" ||
    fail "$name-manual.txt has no footer with version $version"
  ! grep -qE '^\.[A-Za-z]{1,2}( |$)|\\f[BIRP]' <<<"$page" ||
    fail "$name-manual.txt holds roff requests or font escapes"
done

# No text tells a Windows sysop to do what only Linux can: crontab, apt-get, a signal Windows
# does not have, a path under /srv, /tmp or /dev/null, a link named C: (a name Windows cannot
# hold), a pager that Windows lacks, Linux's temporary folder variable and link protection, the
# man command, or an argument in single quotes (cmd passes the quotes on as part of it).
linux_only='crontab|\bcron\b|apt-get|SIGTSTP|SIGHUP|SIGTERM|/srv|link named C:|\| *less\b'
linux_only+="|/dev/null|/tmp\\b|TMPDIR|protected_symlinks|man veldir|(^|[[:space:]])'[^'[:space:]][^']*'"
for text in "${texts[@]}"; do
  [[ -f $folder/$text ]] || continue
  if found=$(tr -d '\r' <"$folder/$text" | grep -n -i -E "$linux_only"); then
    fail "$text holds Linux-only instructions:"$'\n'"$found"
  fi
done

# pe_stripped FILE: an x86-64 PE image (the MZ stub pointing at "PE\0\0", machine 0x8664) whose
# COFF header counts no symbols (a stripped program has no symbol table).
pe_stripped() {
  local file=$1 offset signature machine symbols
  [[ $(head -c 2 "$file") == MZ ]] || { echo "no MZ header"; return 1; }
  offset=$(od -An -tu4 -j 60 -N 4 "$file" | tr -d ' ')
  signature=$(od -An -tx1 -j "$offset" -N 4 "$file" | tr -d ' ')
  [[ $signature == 50450000 ]] || { echo "no PE signature at $offset"; return 1; }
  machine=$(od -An -tx2 -j $((offset + 4)) -N 2 "$file" | tr -d ' ')
  [[ $machine == 8664 ]] || { echo "machine $machine, not x86-64"; return 1; }
  symbols=$(od -An -tu4 -j $((offset + 16)) -N 4 "$file" | tr -d ' ')
  [[ $symbols == 0 ]] || { echo "not stripped: $symbols symbols"; return 1; }
}

for program in "${programs[@]}"; do
  [[ -f $folder/$program ]] || continue
  why=$(pe_stripped "$folder/$program") || fail "$program: $why"
done

# Into a file, not through $(...): a wineserver that the run starts holds on to a pipe it is
# given until it quits, seconds later.
for name in veldir veldir-explain; do
  [[ -f $folder/$name.exe ]] || continue
  (cd "$folder" && "$wine" "./$name.exe" --version >"$scratch/$name.said" 2>&1) ||
    fail "$name.exe --version failed"
  said=$(<"$scratch/$name.said")
  [[ $said == "$name $version" ]] || fail "$name.exe --version says [$said]"
done

# The help, asked for the DOS way, names Windows' own paths and the manual's text file, and
# nothing that only Linux has.
if [[ -f $folder/veldir.exe ]]; then
  (cd "$folder" && "$wine" ./veldir.exe /? >"$scratch/help" 2>&1) || fail "veldir.exe /? failed"
  if found=$(tr -d '\r' <"$scratch/help" | grep -n -i -E "$linux_only"); then
    fail "veldir.exe /? holds Linux-only instructions:"$'\n'"$found"
  fi
  grep -q 'The manual: veldir-manual.txt' "$scratch/help" ||
    fail "veldir.exe /? does not point at veldir-manual.txt"
fi

# win_path PATH: PATH as a Windows program under Wine names it (drive Z: is the root).
win_path() { printf 'Z:%s' "${1//\//\\}"; }

# README.txt's first steps, from the unpacked folder: veldir-board.exe writes the sample board
# into a new folder, and veldir.exe lists its 18 files there.
sample=$scratch/sample
if [[ -f $folder/veldir-board.exe && -f $folder/sample-board.txt ]]; then
  if (cd "$folder" && "$wine" ./veldir-board.exe sample-board.txt "$(win_path "$sample")" \
    >"$scratch/board.said" 2>&1); then
    status=0
    (cd "$sample" && "$wine" "$folder/veldir.exe" FILES.TXT >"$scratch/screen" 2>&1) || status=$?
    [[ $status -eq 0 ]] || fail "veldir.exe on the sample board: exit code $status"
    tr -d '\r' <"$scratch/screen" | grep -q '^Scanning directory lists \.\.\.\.\. 18 files total\.$' ||
      fail "veldir.exe on the sample board showed:"$'\n'"$(cat "$scratch/screen")"
  else
    fail "veldir-board.exe sample-board.txt failed:"$'\n'"$(cat "$scratch/board.said")"
  fi
fi

# nightly BOARD: runs veldir-nightly.cmd under Wine's cmd with its board folder set to BOARD and
# veldir.exe to the unpacked one (the lines a sysop changes); its exit code.
nightly() {
  local status=0
  BOARD=$(win_path "$1") VELDIR=$(win_path "$folder/veldir.exe") awk '
    /^set BOARD=/ { print "set BOARD=" ENVIRON["BOARD"] "\r"; next }
    /^set VELDIR=/ { print "set VELDIR=" ENVIRON["VELDIR"] "\r"; next }
    { print }' "$folder/veldir-nightly.cmd" >"$scratch/nightly.cmd"
  (cd "$scratch" && "$wine" cmd /c "$(win_path "$scratch/nightly.cmd")" >"$scratch/cmd.said" 2>&1) ||
    status=$?
  return $status
}
if [[ -f $folder/veldir-nightly.cmd && -f $sample/status.dat ]]; then
  mkdir "$scratch/empty"
  # A run that lists the board, one that fails (no status.dat), a board folder that is missing.
  for case in "sample 0 18 files total" "empty 1 STATUS.DAT: File not found." "missing 1"; do
    read -r board expected said <<<"$case"
    status=0
    nightly "$scratch/$board" || status=$?
    [[ $status -eq $expected ]] ||
      fail "veldir-nightly.cmd for $board: exit code $status, expected $expected: $(cat "$scratch/cmd.said")"
    [[ $board == missing ]] && continue
    log=$(tr -d '\r' <"$scratch/$board/veldir.log" 2>/dev/null || true)
    grep -q '^---- ' <<<"$log" && grep -qF "$said" <<<"$log" &&
      grep -q "^veldir exited with code $expected *\$" <<<"$log" ||
      fail "veldir-nightly.cmd for $board: veldir.log holds:"$'\n'"$log"
  done
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "Windows package checks passed: $top.zip"
