#!/usr/bin/env bash
# tools/install-build-deps.sh on a machine that lacks the build tools, simulated with a PATH
# that holds only a few commands (and, where asked, stand-ins for the build tools and for
# apt-get, which records what it was asked instead of installing anything):
# - as another user than root, and with --check, it stops with exit code 1 and the one apt-get
#   line to run, and runs no apt-get;
# - as root it says what it installs and asks apt-get for exactly the missing packages;
# - with nothing missing it says nothing, runs no apt-get and exits 0;
# - --list prints the missing packages.
#   install_build_deps_test.sh <source dir>
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The script runs from a copy in the scratch folder, which nobody can reach wherever the source
# tree lies (a clone under /root, mode 700, is out of its reach).
script=$scratch/install-build-deps.sh
cp "$1/tools/install-build-deps.sh" "$script"
chmod 644 "$script"
# The stand-in apt-get writes here, as whichever user runs it.
mkdir -m 1777 "$scratch/calls"
calls=$scratch/calls/apt-get
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A folder of commands for PATH: bash and the few tools the script uses, plus the stand-ins
# named after "+" (build: cmake ninja g++ make; apt: apt-get).
commands() {
  local dir=$scratch/bin-$1 tool
  shift
  mkdir -p "$dir"
  for tool in bash; do ln -sf "$(command -v "$tool")" "$dir/$tool"; done
  for tool in "$@"; do
    case $tool in
      build) for stub in cmake ninja g++ make; do printf '#!/bin/sh\n' >"$dir/$stub"; done ;;
      apt) printf '#!/bin/sh\necho "$*" >>%q\n' "$calls" >"$dir/apt-get" ;;
    esac
  done
  chmod +x "$dir"/*
  echo "$dir"
}
bare=$(commands bare)
bare_apt=$(commands bare-apt apt)
tools_apt=$(commands tools-apt build apt)

# run USER PATH ARGS...: runs the script as USER (root or nobody) with PATH; leaves its exit
# code in $status and its output in $scratch/out and $scratch/err.
run() {
  local user=$1 path=$2
  shift 2
  status=0
  rm -f "$calls"
  local as=()
  [[ $user == nobody ]] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as[@]}" env -i PATH="$path" "$(command -v bash)" "$script" "$@" \
    >"$scratch/out" 2>"$scratch/err" || status=$?
}
line='    apt-get install --no-install-recommends cmake ninja-build g++ make'

# Cases: user, PATH, arguments, exit code, what standard error holds ("" for nothing), whether
# apt-get was asked to install (and what).
if [[ $EUID -eq 0 ]]; then
  users=(root nobody)
  chmod 755 "$scratch" "$scratch"/bin-*
else
  users=("$(id -un)")
fi
for user in "${users[@]}"; do
  if [[ $user != root ]]; then
    # Not root: the line to run, whatever the mode; apt-get is never run.
    for args in "demo" "--check build"; do
      # shellcheck disable=SC2086  # the arguments are split on purpose
      run "$user" "$bare_apt" $args
      [[ $status -eq 1 ]] || fail "as $user, $args: exit code $status, expected 1"
      grep -qxF "$line" "$scratch/err" || fail "as $user, $args: no install line in [$(cat "$scratch/err")]"
      [[ ! -e $calls ]] || fail "as $user, $args: apt-get ran: $(cat "$calls")"
    done
    continue
  fi
  # Root, --check: the line, no apt-get.
  run root "$bare_apt" --check build
  [[ $status -eq 1 ]] || fail "as root, --check build: exit code $status, expected 1"
  grep -qxF "$line" "$scratch/err" || fail "as root, --check build: no install line in [$(cat "$scratch/err")]"
  grep -q '^make needs packages' "$scratch/err" || fail "as root, --check build: [$(cat "$scratch/err")]"
  [[ ! -e $calls ]] || fail "as root, --check build: apt-get ran"
  # Root: installs exactly what is missing, and says so.
  run root "$bare_apt" demo
  [[ $status -eq 0 ]] || fail "as root, demo: exit code $status: $(cat "$scratch/err")"
  grep -qx 'make demo: installing cmake ninja-build g++ make' "$scratch/out" ||
    fail "as root, demo, said [$(cat "$scratch/out")]"
  grep -qE '(^| )install -y -q --no-install-recommends cmake ninja-build g\+\+ make$' \
    "$calls" 2>/dev/null || fail "as root, demo: apt-get was asked [$(cat "$calls" 2>/dev/null)]"
  # Root, no apt-get on the machine (not Debian): the line, exit code 1.
  run root "$bare" demo
  [[ $status -eq 1 ]] || fail "as root without apt-get: exit code $status, expected 1"
  grep -qxF "$line" "$scratch/err" || fail "as root without apt-get: [$(cat "$scratch/err")]"
done

# Nothing missing: silent, exit 0, no apt-get, as any user.
run "${users[0]}" "$tools_apt" demo
[[ $status -eq 0 && ! -s $scratch/out && ! -s $scratch/err ]] ||
  fail "nothing missing: exit code $status, said [$(cat "$scratch/out" "$scratch/err")]"
[[ ! -e $calls ]] || fail "nothing missing: apt-get ran"

# --list: the missing packages, one a line; test needs more than demo.
run "${users[0]}" "$bare" --list demo
[[ $status -eq 0 && $(cat "$scratch/out") == $'cmake\nninja-build\ng++\nmake' ]] ||
  fail "--list demo: exit code $status, listed [$(cat "$scratch/out")]"
run "${users[0]}" "$tools_apt" --list test
for package in tmux clang lintian g++-mingw-w64-x86-64-posix g++-aarch64-linux-gnu \
  g++-arm-linux-gnueabihf g++-s390x-linux-gnu qemu-user; do
  grep -qx -- "$package" "$scratch/out" || fail "--list test does not list $package where its command is missing"
done

# A target it does not know: usage, exit code 2.
run "${users[0]}" "$bare" install
[[ $status -eq 2 ]] && grep -q '^usage:' "$scratch/err" || fail "unknown target: exit code $status"

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install-build-deps checks passed"
