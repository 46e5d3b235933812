#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given seconds each. A target foo_fuzz runs
# on a scratch copy of corpus/foo/ (the repository is never written) with foo.dict if there is
# one. Fails when any target reports a finding; its log and input are kept and named.
# With a SEED, every target starts its mutations from that seed: the same build and corpus then
# try nearly the same inputs in the same order (only what a run's timing changes differs), and a
# shorter run (a slower machine) tries about the first of those a longer one tried, so that a
# finding does not come and go with the luck of a random seed. Without one, libFuzzer picks a new
# seed each run, to look further.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [SEED]
set -euo pipefail

usage="usage: fuzz/run.sh BUILD_DIR SECONDS [SEED]"
build=${1:?$usage}
seconds=${2:?$usage}
seed=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

shopt -s nullglob
targets=()
for target in "$build"/fuzz/*_fuzz; do
  [ -f "$target" ] && [ -x "$target" ] && targets+=("$(cd "$(dirname "$target")" && pwd)/$(basename "$target")")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (configure with CXX=clang++ -DVELDIR_FUZZ=ON)" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-fuzz.XXXXXX")
failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  name=${name%_fuzz}
  work="$scratch/$name"
  mkdir -p "$work/corpus"
  if [ -d "$here/corpus/$name" ]; then cp -R "$here/corpus/$name/." "$work/corpus/"; fi
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$work/")
  if [ -n "$seed" ]; then args+=(-seed="$seed"); fi
  if [ -f "$here/$name.dict" ]; then args+=(-dict="$here/$name.dict"); fi

  echo "== $name: ${seconds}s, $(ls "$work/corpus" | wc -l) seeds"
  status=0
  (cd "$work" && "$target" "${args[@]}" corpus) >"$work/log" 2>&1 || status=$?
  findings=("$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*)
  if [ $status -ne 0 ] || [ ${#findings[@]} -gt 0 ]; then
    echo "!! $name: finding (exit $status); log: $work/log" >&2
    for f in "${findings[@]}"; do echo "   input: $f" >&2; done
    tail -n 40 "$work/log" >&2
    failed=1
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    corpus=$(ls "$work/corpus" | wc -l)
    echo "   ok: ${runs:-?} executions, corpus $corpus"
  fi
done

if [ $failed -eq 0 ]; then rm -rf "$scratch"; fi
exit $failed
