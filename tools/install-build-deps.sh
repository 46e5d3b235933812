#!/usr/bin/env bash
# Installs the Debian packages that a make target needs and this machine lacks, and says which.
# `make demo`, `make test` and .ci/run call it first, so that each works on a fresh Debian
# machine that has only build-essential and git.
#   tools/install-build-deps.sh demo   # what `make demo` needs: the build tools
#   tools/install-build-deps.sh test   # what `make test` needs: the build tools, GoogleTest,
#                                      # and the tools of every suite (fuzzing, manual pages,
#                                      # packages, Windows under Wine, ARM and s390x under QEMU)
#   tools/install-build-deps.sh --check build # what `make` needs (the build tools), installing
#                                             # nothing: it stops as below where one is missing
#   tools/install-build-deps.sh --list test   # prints the packages missing for test, one a line
# As root it runs apt-get; as any other user (and with --check) it stops with exit code 1 and the
# one apt-get line to run as root. With nothing missing it says nothing and exits 0.
set -euo pipefail

usage() {
  echo "usage: tools/install-build-deps.sh [--check|--list] build|demo|test" >&2
  exit 2
}

mode=install
case ${1:-} in
  --check) mode=check && shift ;;
  --list) mode=list && shift ;;
esac
[[ $# -eq 1 ]] || usage
target=$1

missing=()
# needs_command PACKAGE COMMAND...: PACKAGE is missing unless one of the commands is there.
needs_command() {
  local package=$1 command
  shift
  for command in "$@"; do
    command -v "$command" >/dev/null 2>&1 && return 0
  done
  missing+=("$package")
}
# needs_file PACKAGE PATTERN: PACKAGE is missing unless a file matches the glob PATTERN.
needs_file() {
  local package=$1 file
  for file in $2; do
    [[ -e $file ]] && return 0
  done
  missing+=("$package")
}

# The programs: `make`, `make demo`, `make install`.
build_tools() {
  needs_command cmake cmake
  needs_command ninja-build ninja
  needs_command g++ g++
  needs_command make make
}

# Everything `make test` runs, on top of the build tools.
test_tools() {
  needs_file libgtest-dev /usr/include/gtest/gtest.h
  needs_command tmux tmux
  # The fuzz targets: clang and its libFuzzer runtime.
  needs_command clang clang++
  needs_file libclang-rt-14-dev '/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
  # `make fuzz-coverage`: llvm's profile merger and coverage report, of clang's version.
  needs_command llvm-14 llvm-profdata-14 llvm-cov-14
  # The manual pages, the Debian package and its check.
  needs_command groff-base groff
  needs_command man-db man
  needs_command gzip gzip
  needs_command dpkg-dev dpkg-shlibdeps
  needs_command lintian lintian
  needs_command binutils readelf
  # A parser that shares nothing with the project, for the test that reads the web page as XML.
  needs_command libxml2-utils xmllint
  # A real browser for the test that looks at the web page as a visitor would (headless
  # Chromium, driven by a Python script over its DevTools pipe).
  needs_command chromium chromium
  needs_command python3 python3
  # A validator that shares nothing with the project, for the tests that check every JSON list
  # they write against its schema (docs/veldir-list.schema.json), with Debian's python3.
  needs_file python3-jsonschema /usr/lib/python3/dist-packages/jsonschema/__init__.py
  # The list file's tests: its access list (setfacl, getfacl), its extended attributes
  # (setfattr, getfattr), and the calls that put it on the disk (strace).
  needs_command acl setfacl
  needs_command attr setfattr
  needs_command strace strace
  # The Windows cross build: MinGW-w64, Wine to run its tests, GoogleTest's sources to build
  # for it (the ARM builds' tests use them too).
  needs_command g++-mingw-w64-x86-64-posix x86_64-w64-mingw32-g++-posix
  needs_command wine64 /usr/lib/wine/wine64 wine64
  needs_file googletest /usr/src/googletest/CMakeLists.txt
  # The Linux cross builds (64-bit and 32-bit ARM, big-endian s390x), run under QEMU.
  needs_command g++-aarch64-linux-gnu aarch64-linux-gnu-g++
  needs_command g++-arm-linux-gnueabihf arm-linux-gnueabihf-g++
  needs_command g++-s390x-linux-gnu s390x-linux-gnu-g++
  needs_command qemu-user qemu-aarch64 qemu-aarch64-static
}

case $target in
  build) build_tools && command="make" ;;
  demo) build_tools && command="make demo" ;;
  test) build_tools && test_tools && command="make test" ;;
  *) usage ;;
esac

if [[ $mode == list ]]; then
  ((${#missing[@]} == 0)) || printf '%s\n' "${missing[@]}"
  exit 0
fi
((${#missing[@]} == 0)) && exit 0

line="apt-get install --no-install-recommends ${missing[*]}"
if [[ $mode == check || $EUID -ne 0 ]] || ! command -v apt-get >/dev/null 2>&1; then
  echo "$command needs packages that this machine lacks: ${missing[*]}" >&2
  echo "Install them as root (with sudo, where it is set up), then run $command again:" >&2
  echo "    $line" >&2
  exit 1
fi

echo "$command: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# On a shared machine another install may hold dpkg's lock: wait for it rather than fail.
apt-get -o DPkg::Lock::Timeout=600 update -q
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
