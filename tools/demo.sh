#!/usr/bin/env bash
# The demo: writes the board of tools/demo_board.txt into demo/ at the top of the repository
# (or DEMO_DIR), runs veldir there with a header prefile, and shows the screen, the bases it
# passed over and the list file it wrote.
# Usage: tools/demo.sh [BUILD_DIR [DEMO_DIR]]   (`make demo` passes its build folder)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
demo=${2:-$root/demo}

rm -rf "$demo"
mkdir -p "$demo"
"$build/veldir-board" "$root/tools/demo_board.txt" "$demo"

# The prefile: text lines end with carriage return and line feed.
printf '%s\r\n' \
  "==============================================================================" \
  "                T H E   C O P P E R   L A N T E R N   B B S" \
  "        300/1200/2400 baud  -  open 24 hours  -  sysop: Walt Brennan" \
  "==============================================================================" \
  "  Every file you may download here, base by base. Files marked Offline can be" \
  "  asked for with a message to the sysop; Unvalid ones are not checked yet." \
  >"$demo/header.txt"

if [[ ! -x "$build/veldir" ]]; then
  echo "demo: the board is in $demo, but $build/veldir is not built" >&2
  exit 1
fi

cd "$demo"
set +e
# The screen as a pipe or a log receives it (TERM=dumb: the transcript, not the live screen),
# written straight to the terminal, so that the lines naming the bases passed over, which veldir
# writes to standard error once the screen is done, come after it. (Through "| cat" they raced
# the pipe and came out above the banner.)
TERM=dumb "$build/veldir" FILES.TXT header.txt
status=$?
set -e
echo
echo "veldir exited with code $status"
if [[ -f FILES.TXT ]]; then
  echo "------------------------------- FILES.TXT -------------------------------"
  tr -d '\r' <FILES.TXT
fi
exit "$status"
