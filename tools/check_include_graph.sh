#!/usr/bin/env bash
# Checks that every include between the program's folders points down the layers, from the
# bottom up: base <- platform <- replacement (the list file's) <- names, files, screen, history <-
# common <- listing <- driver, with explain and the board builder (tools/) beside driver. common
# takes nothing of the machine but its clock; history (veldir's own file of when each entry was
# listed) nothing of the board; names, files, screen and history nothing of the replacement.
# A unit test (*_test.cc) may also include the shared test helpers (support/).
# Usage: check_include_graph.sh [TREE]   (TREE defaults to the project; exit 1 on a violation)
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# What each layer may include from, its own folder first: a folder, or one header of one.
declare -A allowed=(
  [base]="base"
  [platform]="platform base"
  [replacement]="replacement platform base"
  [names]="names platform base"
  [files]="files platform base"
  [screen]="screen platform base"
  [common]="common base platform/clock.h"
  [history]="history platform base"
  [listing]="listing common history files names screen replacement platform base"
  [driver]="driver listing common history files names screen replacement platform base"
  [explain]="explain driver listing common history files names screen replacement platform base"
  [tools]="driver listing common history files names screen replacement platform base"
)
layers=(base platform replacement names files screen common history listing driver explain tools)

violations=0
for layer in "${layers[@]}"; do
  if [ "$layer" = tools ]; then folder="$tree/tools"; else folder="$tree/src/$layer"; fi
  [ -d "$folder" ] || continue
  while IFS= read -r file; do
    may=" ${allowed[$layer]} "
    case "$file" in *_test.cc) may="$may support " ;; esac
    while IFS=: read -r line target; do
      [[ "$target" == */* ]] || continue  # a header beside the file
      top=${target%%/*}
      if [[ "$may" != *" $top "* && "$may" != *" $target "* ]]; then
        echo "${file#"$tree"/}:$line: $layer includes \"$target\", not below it"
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
