#!/usr/bin/env bash
# `make demo`'s script on a terminal (a pseudo-terminal, as `script` gives it): the screen
# first, then the line naming the base it passed over and the line pointing at veldir-explain,
# then the exit code and the list file, in that order; the sample board written into a scratch
# folder, not the source tree's demo/.
#   demo_test.sh <build dir> <source dir>
set -euo pipefail

build_dir=$1
source_dir=$2
command -v script >/dev/null || { echo "script (util-linux) is missing: skipped"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

printf -v demo 'bash %q %q %q' "$source_dir/tools/demo.sh" "$build_dir" "$scratch/demo"
script -qec "$demo" /dev/null </dev/null | tr -d '\r' >"$scratch/out"

# The line number of the first line holding TEXT, or nothing.
line_of() { grep -n -m 1 -F -- "$1" "$scratch/out" | cut -d: -f1; }
order=()
for text in 'Corvanel File Listing Utility' 'Percent done' \
  'veldir: base #7 "CD-ROM Shelf" passed over: "data/CDROM.dir" is missing' \
  'veldir: 1 base passed over; veldir-explain with the same arguments tells why' \
  'veldir exited with code 0' ' BBSLIST .TXT 12288'; do
  at=$(line_of "$text")
  if [[ -z $at ]]; then
    echo "FAIL: the demo shows no line with [$text]:"
    cat "$scratch/out"
    exit 1
  fi
  if ((${#order[@]} > 0)) && ((at <= order[-1])); then
    echo "FAIL: [$text] (line $at) comes before what should precede it (line ${order[-1]}):"
    cat "$scratch/out"
    exit 1
  fi
  order+=("$at")
done
