#!/usr/bin/env bash
# The include-graph check must catch an include that points up or sideways, and only that: each
# row below writes one source file into a scratch tree, runs the check on it and compares its
# exit status and the line it names with what the row expects.
# Usage: check_include_graph_test.sh CHECK_SCRIPT
set -euo pipefail
check=${1:?usage: check_include_graph_test.sh CHECK_SCRIPT}

# file in the tree | the header it includes | 1 when the check must refuse it, 0 when not
cases=(
  "src/base/short_string.h|platform/file_system.h|1"
  "src/platform/file_system.h|names/board_names.h|1"
  "src/platform/clock.h|base/run_end.h|0"
  "src/platform/file_system-posix.cc|replacement/list_file_replacement.h|1"
  "src/replacement/list_file_replacement-posix.cc|platform/file_system.h|0"
  "src/replacement/list_file_probe.h|names/board_names.h|1"
  "src/replacement/list_file_copy-posix.cc|files/text_writer.h|1"
  "src/names/board_names.cc|replacement/list_file_replacement.h|1"
  "src/files/text_writer.cc|replacement/list_file_replacement.h|1"
  "src/listing/run.h|replacement/list_file_probe.h|0"
  "src/driver/entry-posix.cc|replacement/list_file_replacement.h|0"
  "src/names/board_names.cc|files/record_file.h|1"
  "src/names/board_names.cc|screen/console.h|1"
  "src/files/record_file.cc|names/board_names.h|1"
  "src/files/text_writer.cc|platform/file_system.h|0"
  "src/screen/console.cc|names/board_names.h|1"
  "src/screen/console.cc|files/text_writer.h|1"
  "src/common/access.cc|platform/clock.h|0"
  "src/common/access.cc|platform/file_system.h|1"
  "src/common/access.cc|listing/run.h|1"
  "src/history/history_update.cc|platform/file_system.h|0"
  "src/history/history_update.cc|names/board_names.h|1"
  "src/history/history_update.cc|common/dates.h|1"
  "src/common/dates.cc|history/history_date.h|1"
  "src/listing/scan.cc|history/history_update.h|0"
  "src/listing/scan.cc|names/board_names.h|0"
  "src/listing/scan.cc|driver/program.h|1"
  "src/driver/program.cc|explain/board_check.h|1"
  "src/driver/program.cc|listing/run.h|0"
  "src/explain/board_check.cc|driver/program.h|0"
  "src/listing/scan.cc|support/memory_board.h|1"
  "src/listing/scan_test.cc|support/memory_board.h|0"
  "tools/board_builder.cc|explain/board_check.h|1"
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r file header refused <<<"$row"
  tree=$(mktemp -d)
  mkdir -p "$tree/$(dirname "$file")"
  printf '#include <string>\n#include "%s"\n' "$header" >"$tree/$file"
  status=0
  out=$(bash "$check" "$tree") || status=$?
  rm -rf "$tree"
  layer=$(basename "$(dirname "$file")")
  if [[ $refused == 1 ]]; then
    if [[ $status != 1 ]] || ! grep -qF "$file:2: $layer includes \"$header\"" <<<"$out"; then
      echo "FAIL: $file including $header was not refused (exit $status): $out"
      failures=$((failures + 1))
    fi
  elif [[ $status != 0 ]]; then
    echo "FAIL: $file including $header was refused: $out"
    failures=$((failures + 1))
  fi
done

if ((failures)); then
  echo "$failures of ${#cases[@]} cases failed"
  exit 1
fi
echo "include graph check: ${#cases[@]} cases as expected"
