#!/usr/bin/env bash
# Makes the Debian package of a build in a scratch folder and checks what it holds: both
# programs stripped and at the project's version, the manual pages, the copyright file (the
# licence) and the changelog; then lintian, where it is installed, must report no error.
#   package_test.sh <cpack> <build dir> <source dir> <project version>
# Exits 77 (skipped) where dpkg-deb is missing.
set -euo pipefail

cpack_command=$1
build_dir=$2
source_dir=$3
version=$4

if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb is not installed: no package test"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The package is made of the build under test as it stands: the build's log shows that cpack
# built nothing.
built_before=$(cat "$build_dir/.ninja_log" 2>/dev/null | wc -l)
if ! "$cpack_command" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch" \
  >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
fi
built_after=$(cat "$build_dir/.ninja_log" 2>/dev/null | wc -l)
[[ $built_after == "$built_before" ]] || fail "cpack built the tree under test"
package=$(find "$scratch" -maxdepth 1 -name '*.deb')
[[ $(wc -l <<<"$package") -eq 1 && -n $package ]] || { echo "FAIL: no single .deb: $package"; exit 1; }

[[ $(dpkg-deb -f "$package" Package) == veldir ]] || fail "package name: $(dpkg-deb -f "$package" Package)"
[[ $(dpkg-deb -f "$package" Version) == "$version" ]] ||
  fail "package version $(dpkg-deb -f "$package" Version), expected $version"

root=$scratch/root
dpkg-deb -x "$package" "$root"
for file in usr/bin/veldir usr/bin/veldir-explain usr/share/man/man1/veldir.1.gz \
  usr/share/man/man1/veldir-explain.1.gz usr/share/doc/veldir/copyright \
  usr/share/doc/veldir/changelog.gz; do
  [[ -f $root/$file ]] || fail "the package holds no /$file"
done

cmp -s "$root/usr/share/doc/veldir/copyright" "$source_dir/LICENSE" ||
  fail "/usr/share/doc/veldir/copyright is not LICENSE"
if [[ -f $root/usr/share/doc/veldir/changelog.gz ]]; then
  top=$(gzip -dc "$root/usr/share/doc/veldir/changelog.gz" | head -1)
  [[ $top == "veldir ($version) unstable; urgency=medium" ]] || fail "the changelog begins [$top]"
fi

for name in veldir veldir-explain; do
  program=$root/usr/bin/$name
  [[ -x $program ]] || continue
  if readelf -S --wide "$program" | grep -qE '\.symtab|\.debug_'; then
    fail "/usr/bin/$name is not stripped"
  fi
  said=$(cd "$scratch" && "$program" --version)
  [[ $said == "$name $version" ]] || fail "/usr/bin/$name --version says [$said]"
done

# lintian: no error; what it only warns about or notes is shown.
if command -v lintian >/dev/null; then
  lintian --display-info "$package" >"$scratch/lintian.log" 2>&1 || true
  if grep -q '^E: ' "$scratch/lintian.log"; then
    fail "lintian reports errors:"$'\n'"$(grep '^E: ' "$scratch/lintian.log")"
  fi
  grep -E '^(W|I): ' "$scratch/lintian.log" | sed 's/^/lintian: /' || true
else
  echo "note: lintian is not installed, so the package was not checked with it"
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
