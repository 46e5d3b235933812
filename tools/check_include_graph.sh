#!/usr/bin/env bash
# Checks that every include between the program's folders points down the layers:
# console <- common <- listing <- driver, with explain and the board builder (tools/) beside
# driver. A unit test (*_test.cc) may also include the shared test helpers (support/).
# Usage: check_include_graph.sh [TREE]   (TREE defaults to the project; exit 1 on a violation)
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# The folders each layer may include from, its own first.
declare -A allowed=(
  [console]="console"
  [common]="common console"
  [listing]="listing common console"
  [driver]="driver listing common console"
  [explain]="explain driver listing common console"
  [tools]="driver listing common console"
)

violations=0
for layer in console common listing driver explain tools; do
  if [ "$layer" = tools ]; then folder="$tree/tools"; else folder="$tree/src/$layer"; fi
  [ -d "$folder" ] || continue
  while IFS= read -r file; do
    may=" ${allowed[$layer]} "
    case "$file" in *_test.cc) may="$may support " ;; esac
    while IFS=: read -r line target; do
      [[ "$target" == */* ]] || continue  # a header beside the file
      top=${target%%/*}
      if [[ "$may" != *" $top "* ]]; then
        echo "${file#"$tree"/}:$line: $layer includes \"$target\", above it"
        violations=$((violations + 1))
      fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" |
             sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/' || true)
  done < <(find "$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cc' \) | sort)
done

if [ "$violations" -gt 0 ]; then
  echo "$violations include(s) point up the layers"
  exit 1
fi
echo "include graph: every include points down the layers"
