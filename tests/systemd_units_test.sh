#!/usr/bin/env bash
# The systemd service and timer of the package's examples (docs/examples) pass
# systemd-analyze verify, their ExecStart pointed at the built veldir and man finding the built
# veldir(1) that their Documentation= names. Exits 77 (skipped) where systemd-analyze is
# missing.
#   systemd_units_test.sh <build dir> <source dir>
set -euo pipefail

build_dir=$1
source_dir=$2
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed: the units are not verified"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/units" "$scratch/man/man1"
grep -qx 'ExecStart=/usr/bin/veldir .*' "$source_dir/docs/examples/veldir.service" ||
  { echo "FAIL: veldir.service does not start /usr/bin/veldir"; exit 1; }
sed "s|^ExecStart=/usr/bin/veldir |ExecStart=$build_dir/veldir |" \
  "$source_dir/docs/examples/veldir.service" >"$scratch/units/veldir.service"
cp "$source_dir/docs/examples/veldir.timer" "$scratch/units/"
cp "$build_dir/docs/veldir.1" "$scratch/man/man1/"

status=0
said=$(MANPATH=$scratch/man systemd-analyze verify "$scratch/units/veldir.service" \
  "$scratch/units/veldir.timer" 2>&1) || status=$?
if [[ $status -ne 0 || -n $said ]]; then
  echo "FAIL: systemd-analyze verify: exit code $status"$'\n'"$said"
  exit 1
fi
echo "the systemd units verify"
