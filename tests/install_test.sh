#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a sysop gets: the program, its manual
# page, and the program's first words in a folder that holds no board.
#   install_test.sh <cmake> <build dir> <source dir> [--board-tool=<veldir-board>]
set -euo pipefail

cmake_command=$1
build_dir=$2
source_dir=$3
board_tool=
for argument in "${@:4}"; do
  case $argument in
    --board-tool=*) board_tool=${argument#--board-tool=} ;;
    "") ;;  # CMake passes an empty argument where there is no board builder
    *) echo "unknown argument: $argument" >&2; exit 2 ;;
  esac
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix=$scratch/prefix
if ! "$cmake_command" --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "FAIL: cmake --install $build_dir failed"
  exit 1
fi

veldir=$prefix/bin/veldir
[[ -x $veldir ]] || fail "bin/veldir is not installed"

explain=$prefix/bin/veldir-explain
[[ -x $explain ]] || fail "bin/veldir-explain is not installed"

for name in veldir veldir-explain; do
  page=
  for candidate in "$prefix/share/man/man1/$name.1.gz" "$prefix/share/man/man1/$name.1"; do
    [[ -f $candidate ]] && page=$candidate
  done
  if [[ -z $page ]]; then
    fail "share/man/man1/$name.1(.gz) is not installed"
  else
    # The installed page is the page in the source tree, whole.
    if [[ $page == *.gz ]]; then
      gzip -dc "$page" | cmp -s - "$source_dir/docs/$name.1" || fail "$page is not docs/$name.1"
    else
      cmp -s "$page" "$source_dir/docs/$name.1" || fail "$page is not docs/$name.1"
    fi
  fi

  # The page formats without a single warning.
  if ! command -v groff >/dev/null; then
    fail "groff is not installed"
  else
    warnings=$(groff -ww -z -man "$source_dir/docs/$name.1" 2>&1)
    [[ -z $warnings ]] || fail "groff warns about docs/$name.1:"$'\n'"$warnings"
  fi
done

# Without status.dat the program says so and stops before it looks at its arguments: nothing is
# created, whatever the command line names.
printf '\nSTATUS.DAT: File not found.\n' >"$scratch/expected"
for arguments in "" "files.txt" "files.txt header.txt -v"; do
  empty=$(mktemp -d "$scratch/empty.XXXXXX")
  status=0
  # shellcheck disable=SC2086  # the arguments are split on purpose
  (cd "$empty" && "$veldir" $arguments >"$scratch/stdout" 2>"$scratch/stderr") || status=$?
  label="veldir ${arguments:-(no argument)}"
  [[ $status -eq 1 ]] || fail "$label: exit status $status, expected 1"
  cmp -s "$scratch/expected" "$scratch/stdout" || fail "$label: printed [$(cat "$scratch/stdout")]"
  [[ ! -s $scratch/stderr ]] || fail "$label: wrote to standard error: $(cat "$scratch/stderr")"
  [[ -z $(ls -A "$empty") ]] || fail "$label: left files behind: $(ls -A "$empty")"
done

# A full run of the installed program on the sample board, once the board builder and the
# board's description are there: veldir-board <description> <folder> writes the board.
demo_board=$source_dir/tools/demo_board.txt
if [[ -n $board_tool && -x $board_tool && -f $demo_board ]]; then
  board=$scratch/board
  mkdir "$board"
  "$board_tool" "$demo_board" "$board"
  status=0
  (cd "$board" && "$veldir" files.txt >"$scratch/screen" 2>&1) || status=$?
  [[ $status -eq 0 ]] || fail "run on the sample board: exit status $status"$'\n'"$(cat "$scratch/screen")"
  [[ -s $board/files.txt ]] || fail "run on the sample board: files.txt is missing or empty"
  # veldir-explain agrees with veldir on the total, and leaves the folder as it found it.
  listed=$(sed -n 's/.*\.\.\.\.\. \([0-9]*\) files total\./\1/p' "$scratch/screen")
  before=$(ls -A "$board")
  status=0
  (cd "$board" && "$explain" >"$scratch/explained" 2>&1) || status=$?
  [[ $status -eq 0 ]] || fail "veldir-explain on the sample board: exit status $status"
  grep -q "^Totals: .* $listed entries listed\$" "$scratch/explained" ||
    fail "veldir-explain does not total $listed entries: $(tail -1 "$scratch/explained")"
  [[ $(ls -A "$board") == "$before" ]] || fail "veldir-explain left files behind"
else
  echo "note: no board builder or tools/demo_board.txt yet, so no full run"
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install checks passed"
