#!/usr/bin/env bash
# Makes the Debian package of a build in a scratch folder, installs it into a scratch root and
# checks what it holds: the three programs stripped and at the project's version, the manual
# pages, the copyright file (the licence), the changelog, the JSON list's schema and the
# examples; that the installed veldir-board and veldir list the sample board of the examples
# (its JSON list following that schema); then lintian, where it is installed, must report no
# error. A cross build's package (--arch) must be of that
# architecture, depend on libc6 alone, and is installed with dpkg --force-architecture; its
# programs are run with RUNNER (QEMU).
#   package_test.sh <cpack> <build dir> <source dir> <project version> [--arch=ARCH RUNNER...]
# Exits 77 (skipped) where dpkg-deb is missing.
set -euo pipefail

cpack_command=$1
build_dir=$2
source_dir=$3
version=$4
arch=
if [[ ${5:-} == --arch=* ]]; then
  arch=${5#--arch=}
  runner=("${@:6}")
else
  runner=()
fi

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
if [[ -n $arch ]]; then
  [[ $(dpkg-deb -f "$package" Architecture) == "$arch" ]] ||
    fail "package architecture $(dpkg-deb -f "$package" Architecture), expected $arch"
  [[ $(basename "$package") == "veldir_${version}_$arch.deb" ]] || fail "package file $(basename "$package")"
  depends=$(dpkg-deb -f "$package" Depends)
  [[ $depends =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] || fail "package depends on [$depends], not libc6 alone"
fi

# Installed as dpkg installs it, into a scratch root with a database of its own (as root; as
# another user unpacked with dpkg-deb).
root=$scratch/root
if [[ $EUID -eq 0 ]]; then
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status"
  if ! dpkg --root="$root" --log=/dev/null --force-architecture --force-depends -i "$package" \
    >"$scratch/dpkg.log" 2>&1; then
    fail "dpkg -i failed:"$'\n'"$(cat "$scratch/dpkg.log")"
    dpkg-deb -x "$package" "$root"
  fi
else
  dpkg-deb -x "$package" "$root"
fi
doc=usr/share/doc/veldir
for file in usr/bin/veldir usr/bin/veldir-explain usr/bin/veldir-board \
  usr/share/man/man1/veldir.1.gz usr/share/man/man1/veldir-explain.1.gz \
  usr/share/man/man1/veldir-board.1.gz $doc/copyright $doc/changelog.gz \
  $doc/veldir-list.schema.json $doc/history.md $doc/examples/sample-board.txt $doc/examples/veldir.service $doc/examples/veldir.timer; do
  [[ -f $root/$file ]] || fail "the package holds no /$file"
done

cmp -s "$root/$doc/copyright" "$source_dir/LICENSE" || fail "/$doc/copyright is not LICENSE"
if [[ -f $root/$doc/changelog.gz ]]; then
  top=$(gzip -dc "$root/$doc/changelog.gz" | head -1)
  [[ $top == "veldir ($version) unstable; urgency=medium" ]] || fail "the changelog begins [$top]"
fi
for pair in sample-board.txt:tools/demo_board.txt veldir.timer:docs/examples/veldir.timer; do
  cmp -s "$root/$doc/examples/${pair%%:*}" "$source_dir/${pair#*:}" ||
    fail "/$doc/examples/${pair%%:*} is not ${pair#*:}"
done
cmp -s "$root/$doc/veldir-list.schema.json" "$source_dir/docs/veldir-list.schema.json" ||
  fail "/$doc/veldir-list.schema.json is not docs/veldir-list.schema.json"
# The service names veldir where the package puts it.
sed 's|@VELDIR_PROGRAM@|/usr/bin/veldir|' "$source_dir/docs/examples/veldir.service.in" |
  cmp -s "$root/$doc/examples/veldir.service" - ||
  fail "/$doc/examples/veldir.service is not docs/examples/veldir.service.in for /usr/bin/veldir"

for name in veldir veldir-explain veldir-board; do
  program=$root/usr/bin/$name
  [[ -x $program ]] || continue
  if readelf -S --wide "$program" | grep -qE '\.symtab|\.debug_'; then
    fail "/usr/bin/$name is not stripped"
  fi
  [[ $name == veldir-board ]] && continue
  said=$(cd "$scratch" && "${runner[@]}" "$program" --version)
  [[ $said == "$name $version" ]] || fail "/usr/bin/$name --version says [$said]"
done
# The armhf programs are ARMv7 code (what the README says of the Raspberry Pi models).
if [[ $arch == armhf ]]; then
  cpu=$(readelf -A "$root/usr/bin/veldir" | sed -n 's/^ *Tag_CPU_arch: //p')
  [[ $cpu == v7 ]] || fail "/usr/bin/veldir is for ARM [$cpu], not v7"
fi

# The sample board of the examples, written by the installed veldir-board and listed by the
# installed veldir, as the manual page of veldir-board shows.
sample=$scratch/sample
if (cd "$scratch" && "${runner[@]}" "$root/usr/bin/veldir-board" "$root/$doc/examples/sample-board.txt" \
  "$sample") >"$scratch/board.log" 2>&1; then
  status=0
  (cd "$sample" && "${runner[@]}" "$root/usr/bin/veldir" FILES.TXT >"$scratch/screen" 2>&1) || status=$?
  [[ $status -eq 0 ]] || fail "veldir on the sample board: exit code $status"
  grep -q '^Scanning directory lists \.\.\.\.\. 18 files total\.$' "$scratch/screen" ||
    fail "veldir on the sample board showed:"$'\n'"$(cat "$scratch/screen")"
  [[ -s $sample/FILES.TXT ]] || fail "veldir on the sample board wrote no FILES.TXT"
  # Its JSON list follows the schema the package holds, where python3-jsonschema can tell.
  (cd "$sample" && "${runner[@]}" "$root/usr/bin/veldir" FILES.JSN --json >/dev/null 2>&1) ||
    fail "veldir --json on the sample board failed"
  status=0
  verdict=$(/usr/bin/python3 "$source_dir/tools/list_schema.py" validate \
    "$root/$doc/veldir-list.schema.json" "$sample/FILES.JSN" 2>&1) || status=$?
  if [[ $status -eq 77 || ! -x /usr/bin/python3 ]]; then
    echo "note: python3-jsonschema is not installed, so the JSON list was not validated"
  elif [[ $status -ne 0 ]]; then
    fail "the sample board's JSON list does not follow the package's schema: $verdict"
  fi
else
  fail "veldir-board on the sample description failed:"$'\n'"$(cat "$scratch/board.log")"
fi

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
echo "package checks passed${arch:+ ($arch)}"
