#!/usr/bin/env bash
# The systemd service and timer of the package's examples (docs/examples), as an install puts
# them: the service names veldir where that install put it (written at install time, so the
# package's names /usr/bin/veldir and `make install PREFIX=...`'s PREFIX/bin/veldir). Both pass
# systemd-analyze verify, with man finding the built veldir(1) that their Documentation= names.
# Exits 77 (skipped) where systemd-analyze is missing.
#   systemd_units_test.sh <build dir> <cmake>
set -euo pipefail

build_dir=$1
cmake_command=$2
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed: the units are not verified"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

prefix=$scratch/prefix
if ! "$cmake_command" --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  echo "FAIL: cmake --install failed:"$'\n'"$(cat "$scratch/install.log")"
  exit 1
fi
units=$prefix/share/doc/veldir/examples
grep -qx "ExecStart=$prefix/bin/veldir .*" "$units/veldir.service" ||
  { echo "FAIL: the installed veldir.service does not start $prefix/bin/veldir:"; grep ExecStart "$units/veldir.service"; exit 1; }
mkdir -p "$scratch/man/man1"
cp "$build_dir/docs/veldir.1" "$scratch/man/man1/"

status=0
said=$(MANPATH=$scratch/man systemd-analyze verify "$units/veldir.service" \
  "$units/veldir.timer" 2>&1) || status=$?
if [[ $status -ne 0 || -n $said ]]; then
  echo "FAIL: systemd-analyze verify: exit code $status"$'\n'"$said"
  exit 1
fi
echo "the systemd units verify"
