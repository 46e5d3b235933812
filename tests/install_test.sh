#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a sysop gets: the programs, their manual
# pages, --help and --version and the program's first words in a folder that holds no board,
# and that `make install` strips and `make uninstall` takes back all it put.
#   install_test.sh <cmake> <build dir> <source dir> --version=<project version>
#                   [--board-tool=<veldir-board>]
set -euo pipefail

cmake_command=$1
build_dir=$2
source_dir=$3
board_tool=
version=
for argument in "${@:4}"; do
  case $argument in
    --board-tool=*) board_tool=${argument#--board-tool=} ;;
    --version=*) version=${argument#--version=} ;;
    "") ;;  # CMake passes an empty argument where there is no board builder
    *) echo "unknown argument: $argument" >&2; exit 2 ;;
  esac
done
[[ -n $version ]] || { echo "install_test.sh needs --version=<project version>" >&2; exit 2; }

scratch=$(mktemp -d)
# The round trip below runs `make install`, which writes the build's list of installed files:
# the list of a sysop's own `make install` from this build comes back at the end.
installed_list=$build_dir/installed_files.txt
kept_list=
if [[ -f $installed_list ]]; then
  kept_list=$scratch/installed_files.txt
  cp -p "$installed_list" "$kept_list"
fi
restore_list() {
  if [[ -n $kept_list ]]; then cp -p "$kept_list" "$installed_list"; else rm -f "$installed_list"; fi
}
trap 'restore_list; rm -rf "$scratch"' EXIT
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
  # The page as the build wrote it from docs/$name.1.in, with the project's version in it.
  built=$build_dir/docs/$name.1
  if [[ -z $page ]]; then
    fail "share/man/man1/$name.1(.gz) is not installed"
  else
    # The installed page is the built page, whole.
    if [[ $page == *.gz ]]; then
      gzip -dc "$page" | cmp -s - "$built" || fail "$page is not $built"
    else
      cmp -s "$page" "$built" || fail "$page is not $built"
    fi
  fi
  grep -q "^\.TH .* \"veldir $version\" " "$built" ||
    fail "$built does not name veldir $version: $(grep '^\.TH' "$built")"

  # The page formats without a single warning.
  if ! command -v groff >/dev/null; then
    fail "groff is not installed"
  else
    warnings=$(groff -ww -z -man "$built" 2>&1)
    [[ -z $warnings ]] || fail "groff warns about $built:"$'\n'"$warnings"
  fi
done

# --help and --version need no board: in an empty folder they answer, exit 0 and create nothing.
# (The usage screen and the report's usage are checked whole by the unit tests.)
check_answer() {  # label, expected exit status, pattern of one line of the output, command...
  local label=$1 expected=$2 pattern=$3
  shift 3
  local empty status=0
  empty=$(mktemp -d "$scratch/empty.XXXXXX")
  (cd "$empty" && "$@" >"$scratch/stdout" 2>"$scratch/stderr") || status=$?
  [[ $status -eq $expected ]] || fail "$label: exit status $status, expected $expected"
  grep -qx -- "$pattern" "$scratch/stdout" || fail "$label: printed [$(cat "$scratch/stdout")]"
  [[ ! -s $scratch/stderr ]] || fail "$label: wrote to standard error: $(cat "$scratch/stderr")"
  [[ -z $(ls -A "$empty") ]] || fail "$label: left files behind: $(ls -A "$empty")"
}
check_answer "veldir --help" 0 '       VELDIR listfile \[prefile\] \[-options\]' "$veldir" --help
check_answer "veldir --version" 0 "veldir $version" "$veldir" --version
check_answer "veldir-explain --help" 0 'usage: veldir-explain \[-options\] \[--json\]' "$explain" --help
check_answer "veldir-explain --version" 0 "veldir-explain $version" "$explain" --version
[[ $(cd "$scratch" && "$veldir" --version | wc -l) -eq 1 ]] || fail "veldir --version: more than one line"
[[ $(cd "$scratch" && "$explain" --version | wc -l) -eq 1 ]] ||
  fail "veldir-explain --version: more than one line"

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

# `make install` puts stripped programs and lists what it put; `make uninstall` removes exactly
# that, and says so when there is nothing to remove. The build is the one under test, already
# built: make is told not to bring it up to date (-o all), and the build's log shows that
# nothing was built.
round_trip=$scratch/round-trip
make_flags=(-s -C "$source_dir" -o all BUILD="$build_dir" PREFIX="$round_trip" JOBS=1)
built_before=$(cat "$build_dir/.ninja_log" 2>/dev/null | wc -l)
if ! make "${make_flags[@]}" install >"$scratch/make.log" 2>&1; then
  fail "make install failed:"$'\n'"$(cat "$scratch/make.log")"
else
  put=$(cd "$round_trip" && find . \( -type f -o -type l \) | sed "s|^\.|$round_trip|" | sort)
  listed=$(sort "$installed_list")
  [[ $put == "$listed" ]] || fail "make install: the list is not what it put:"$'\n'"$listed"$'\n'"$put"
  for name in veldir veldir-explain; do
    grep -qx "$round_trip/bin/$name" <<<"$put" || fail "make install did not put bin/$name"
    sections=$(readelf -S --wide "$round_trip/bin/$name")
    if grep -qE '\.symtab|\.debug_' <<<"$sections"; then
      fail "make install: bin/$name is not stripped"
    fi
  done
  if ! make "${make_flags[@]}" uninstall >"$scratch/make.log" 2>&1; then
    fail "make uninstall failed:"$'\n'"$(cat "$scratch/make.log")"
  fi
  built_after=$(cat "$build_dir/.ninja_log" 2>/dev/null | wc -l)
  [[ $built_after == "$built_before" ]] || fail "make install built the tree under test"
  left=$(cd "$round_trip" && find . \( -type f -o -type l \))
  [[ -z $left ]] || fail "make uninstall left: $left"
  status=0
  make "${make_flags[@]}" uninstall >"$scratch/make.log" 2>&1 || status=$?
  if [[ $status -eq 0 ]] || ! grep -q "nothing was installed" "$scratch/make.log"; then
    fail "a second make uninstall: exit status $status, said [$(cat "$scratch/make.log")]"
  fi
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install checks passed"
