#!/usr/bin/env bash
# The JSON list's schema (docs/veldir-list.schema.json) against what else names its keys:
# - its version: each version's keys (their paths and types, and which are required, as
#   tools/list_schema.py shape prints them) are recorded below by their sha256 sum, so that a
#   change to the keys under a version already given fails here: give the schema and the
#   program's kListSchema (src/listing/json_list_writer.h) a new version, then add its line;
# - the program names the schema's version (kListSchema);
# - the key list of the page that shows it (README.md or a page of docs/, between its two
#   marker lines) is the one tools/list_schema.py keys writes from the schema, units and all.
#   list_schema_keys_test.sh <source dir>
# Exits 77 (skipped) where /usr/bin/python3 is missing.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
python=/usr/bin/python3
[[ -x $python ]] || { echo "$python is not installed: the schema's keys were not checked"; exit 77; }
script=$source_dir/tools/list_schema.py
schema=$source_dir/docs/veldir-list.schema.json
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Each version the document has had, with the sum of its keys' shape.
versions=(
  "veldir-list/1 4de1ebf0cca35c4392e2ddaa558d7d9ac21f25b5535e8f57c9e095eb265e0ce6"
  "veldir-list/2 235da9e2bdb36df5edf71e7d9768fa3903c3bfd697244c45c7ccd46d3ef797c1"
)

"$python" "$script" shape "$schema" >"$scratch/shape"
version=$(sed -n '1s/^version //p' "$scratch/shape")
sum=$(sha256sum <"$scratch/shape" | cut -d' ' -f1)
recorded=
for line in "${versions[@]}"; do
  [[ ${line%% *} == "$version" ]] && recorded=${line#* }
done
if [[ -z $recorded ]]; then
  fail "version $version has no line here: once its keys are final, add \"$version $sum\""
elif [[ $recorded != "$sum" ]]; then
  fail "the keys changed under version $version: give the schema and kListSchema a new" \
    "version, and add its line here. The keys now:"$'\n'"$(cat "$scratch/shape")"
fi

program=$(sed -n 's/.*kListSchema = "\([^"]*\)";.*/\1/p' "$source_dir/src/listing/json_list_writer.h")
[[ $program == "$version" ]] || fail "the program writes schema \"$program\", the schema is $version"

# The page holding the key list: exactly one, the list between its markers as written.
begin="<!-- The JSON list's keys, as tools/list_schema.py keys writes them from the schema: -->"
end="<!-- End of the JSON list's keys. -->"
mapfile -t pages < <(cd "$source_dir" && grep -lxF -- "$begin" README.md docs/*.md 2>/dev/null || true)
if [[ ${#pages[@]} -ne 1 ]]; then
  fail "the key list's begin marker stands in ${#pages[@]} pages (${pages[*]:-none}), not one"
else
  page=$source_dir/${pages[0]}
  awk -v begin="$begin" -v end="$end" '
    $0 == end { inside = 0 }
    inside { print }
    $0 == begin { inside = 1; found = 1 }
    END { exit !found }' "$page" >"$scratch/shown"
  grep -qxF -- "$end" "$page" || fail "${pages[0]} has no end marker: $end"
  "$python" "$script" keys "$schema" >"$scratch/keys"
  diff -u "$scratch/keys" "$scratch/shown" >"$scratch/diff" ||
    fail "the key list of ${pages[0]} is not the schema's (tools/list_schema.py keys):"$'\n'"$(cat "$scratch/diff")"
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the JSON list's schema, version $version, agrees with the program and ${pages[0]}"
