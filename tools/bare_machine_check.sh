#!/usr/bin/env bash
# The bare-machine check: a fresh Debian 12 (bookworm) with only build-essential and git, made
# with debootstrap in a chroot, the worktree's files copied in; then
#   1. `make demo` as a user other than root must stop, installing nothing, with the apt-get line;
#   2. `make demo` as root must pass, installing what it lacks itself;
#   3. `make test` as root must pass, installing the rest itself.
# Each step's output goes to a log in the chroot's folder; the script says where. It downloads
# Debian (a few hundred MB, and the test tools: about 2 GB in the chroot), so it is not part of
# `make test`; run it by hand, as root:
#   tools/bare_machine_check.sh [FOLDER]
# FOLDER (default: a new folder under /var/tmp) receives the chroot; it is removed at the end
# unless KEEP=1. MIRROR chooses the Debian mirror (default: the first one of this machine's apt
# sources); JOBS the build jobs of `make test` (default 3). Needs debootstrap.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $EUID -eq 0 ]] || { echo "bare_machine_check: run it as root (it makes a chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null ||
  { echo "bare_machine_check: needs debootstrap (apt-get install debootstrap)" >&2; exit 2; }

# The mirror of this machine's apt sources: a deb822 URIs: line or a one-line deb entry.
default_mirror() {
  local sources=() file
  for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [[ -f $file ]] && sources+=("$file")
  done
  ((${#sources[@]})) || return 0
  awk '
    $1 == "URIs:" && $2 !~ /security/ { print $2; exit }
    $1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
    "${sources[@]}"
}
mirror=${MIRROR:-$(default_mirror)}
[[ -n $mirror ]] || { echo "bare_machine_check: no Debian mirror found; set MIRROR" >&2; exit 2; }
jobs=${JOBS:-3}

chroot_dir=${1:-$(mktemp -d /var/tmp/veldir-bare.XXXXXX)}
mkdir -p "$chroot_dir"
chroot_dir=$(cd "$chroot_dir" && pwd)
logs=$chroot_dir.logs
mkdir -p "$logs"

cleanup() {
  for mount in dev/pts dev sys proc; do
    mountpoint -q "$chroot_dir/$mount" && umount -l "$chroot_dir/$mount"
  done
  if [[ -z ${KEEP:-} ]]; then
    rm -rf --one-file-system "$chroot_dir"
  else
    echo "bare_machine_check: the chroot is kept in $chroot_dir"
  fi
}
trap cleanup EXIT

step() { echo "bare_machine_check: $(date +%T) $*"; }

step "debootstrap bookworm (minbase, build-essential, git) from $mirror into $chroot_dir"
debootstrap --variant=minbase --include=build-essential,git bookworm "$chroot_dir" "$mirror" \
  >"$logs/debootstrap.log" 2>&1 || { tail -20 "$logs/debootstrap.log"; exit 1; }

mount -t proc proc "$chroot_dir/proc"
mount -t sysfs sysfs "$chroot_dir/sys"
mount --bind /dev "$chroot_dir/dev"
mount --bind /dev/pts "$chroot_dir/dev/pts"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
chroot "$chroot_dir" useradd --create-home sysop

# The worktree's files as git knows them (committed or not), as a fresh clone would hold them.
mkdir -p "$chroot_dir/home/sysop/veldir"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -c) |
  tar -x -C "$chroot_dir/home/sysop/veldir"
chroot "$chroot_dir" chown -R sysop:sysop /home/sysop/veldir

# in_chroot USER LOG COMMAND: runs COMMAND with bash in the tree, as USER, with a plain
# environment; its exit code.
in_chroot() {
  local user=$1 log=$2 command=$3 status=0 home=/home/sysop
  [[ $user == root ]] && home=/root
  chroot "$chroot_dir" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i HOME=$home \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8 \
    /bin/bash -c "cd /home/sysop/veldir && $command" >"$log" 2>&1 || status=$?
  return $status
}

failed=0
step "1. make demo as sysop (not root): must stop with the apt-get line"
status=0
in_chroot sysop "$logs/1-demo-as-user.log" "make demo" || status=$?
if [[ $status -ne 0 ]] && grep -q '^    apt-get install --no-install-recommends .*cmake' \
  "$logs/1-demo-as-user.log"; then
  step "   stopped (exit code $status) with: $(grep '^    apt-get' "$logs/1-demo-as-user.log")"
else
  step "   FAILED: exit code $status, see $logs/1-demo-as-user.log"
  failed=1
fi

step "2. make demo as root"
start=$SECONDS
if in_chroot root "$logs/2-demo.log" "make demo"; then
  step "   passed in $((SECONDS - start)) s: $(grep -m1 '^make demo: installing' "$logs/2-demo.log" || true)"
  grep -q 'veldir exited with code 0' "$logs/2-demo.log" || { step "   FAILED: no list"; failed=1; }
else
  step "   FAILED, see $logs/2-demo.log"
  failed=1
fi

step "3. make test JOBS=$jobs as root"
start=$SECONDS
if in_chroot root "$logs/3-test.log" "make test JOBS=$jobs"; then
  step "   passed in $((SECONDS - start)) s: $(grep -m1 '^make test: installing' "$logs/3-test.log" || true)"
else
  step "   FAILED after $((SECONDS - start)) s, see $logs/3-test.log"
  failed=1
fi
grep -E 'tests passed|tests failed|left out|cross-check: [0-9]+ comparisons' "$logs/3-test.log" |
  sed 's/^/   /' || true

step "logs in $logs"
exit "$failed"
