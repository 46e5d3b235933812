#!/usr/bin/env bash
# Measures the source coverage of each fuzz target over its corpus: every input of corpus/foo/
# run once by foo_fuzz of a coverage build (-DVELDIR_FUZZ_COVERAGE=ON), the profiles merged, and
# the lines of src/ that the target links counted, in all and folder by folder. The lines of
# tests/, tools/ and fuzz/ (the harness and its fakes) are left out of the counts.
# Usage: fuzz/coverage.sh BUILD_DIR [CORPUS_ROOT] [TARGET...]
#   CORPUS_ROOT: the folder holding a corpus folder for each target (fuzz/corpus by default).
#   TARGET: the targets to measure (whole_run, records, ...); every target when none is named.
# The llvm tools are those of the clang the build used (llvm-profdata-14 for clang 14).
set -euo pipefail

usage="usage: fuzz/coverage.sh BUILD_DIR [CORPUS_ROOT] [TARGET...]"
build=${1:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/.." && pwd)
corpus_root=${2:-$here/corpus}
corpus_root=$(cd "$corpus_root" && pwd)
shift $(($# < 2 ? $# : 2))

version=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
tool() {
  if command -v "$1-$version" >/dev/null 2>&1; then echo "$1-$version"; else echo "$1"; fi
}
profdata=$(tool llvm-profdata)
cov=$(tool llvm-cov)
for command in "$profdata" "$cov"; do
  command -v "$command" >/dev/null 2>&1 ||
    { echo "$command is missing: tools/install-build-deps.sh test installs it" >&2; exit 1; }
done

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/*_fuzz; do
    name=$(basename "$binary")
    targets+=("${name%_fuzz}")
  done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-fuzz-coverage.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for name in "${targets[@]}"; do
  binary=$(cd "$build/fuzz" && pwd)/${name}_fuzz
  corpus=$corpus_root/$name
  [ -x "$binary" ] || { echo "no target $binary" >&2; exit 1; }
  [ -d "$corpus" ] || { echo "no corpus $corpus" >&2; exit 1; }
  mkdir -p "$scratch/$name"
  # Every input once; the profile of each process, merged below. A target's own output goes to
  # the log: a finding here fails the measure, as it would fail the fuzz run.
  (cd "$scratch/$name" &&
    LLVM_PROFILE_FILE="$scratch/$name/%p.profraw" "$binary" -runs=0 -timeout=60 \
      -rss_limit_mb=4096 "$corpus" >log 2>&1) ||
    { echo "!! $name failed on its corpus; log:" >&2; tail -n 30 "$scratch/$name/log" >&2; exit 1; }
  "$profdata" merge -sparse -o "$scratch/$name/merged.profdata" "$scratch/$name"/*.profraw
  inputs=$(find -L "$corpus" -type f | wc -l)
  echo "== $name: $inputs inputs of $corpus"
  "$cov" report "$binary" -instr-profile="$scratch/$name/merged.profdata" \
    -ignore-filename-regex='/(tests|tools|fuzz)/' "$source_root/src" >"$scratch/$name/report"
  # Each file's row ends with: lines, missed lines, line cover, branches, missed, branch cover.
  awk -v root="$source_root/src/" '
    $1 ~ /\.(cc|h)$/ {
      file = $1
      if (index(file, root) == 1) file = substr(file, length(root) + 1)
      folder = file; sub(/\/.*/, "", folder)
      lines[folder] += $(NF - 5); missed[folder] += $(NF - 4)
      all += $(NF - 5); allMissed += $(NF - 4)
    }
    END {
      printf "   %-10s %6s %6s %7s\n", "folder", "lines", "missed", "cover"
      n = 0
      for (folder in lines) names[++n] = folder
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j)
        if (names[j] < names[i]) { t = names[i]; names[i] = names[j]; names[j] = t }
      for (i = 1; i <= n; ++i) {
        f = names[i]
        printf "   %-10s %6d %6d %6.1f%%\n", f, lines[f], missed[f],
               lines[f] ? 100 * (lines[f] - missed[f]) / lines[f] : 100
      }
      printf "   %-10s %6d %6d %6.1f%%\n", "src/", all, allMissed,
             all ? 100 * (all - allMissed) / all : 100
    }' "$scratch/$name/report"
  if [ -n "${VELDIR_COVERAGE_FILES:-}" ]; then
    # The files' own rows, for finding what is left to reach.
    grep -E '\.(cc|h) ' "$scratch/$name/report" | awk '{ print "     " $1, $(NF - 5), $(NF - 4), $(NF - 3) }'
  fi
done
