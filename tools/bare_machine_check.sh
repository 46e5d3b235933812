#!/usr/bin/env bash
# The bare-machine check: a fresh Debian 12 (bookworm) with only build-essential and git, made
# with debootstrap in a chroot, the worktree's files copied in twice, as a clone would hold them:
# into a user's home and into /root (mode 700, as containers and fresh machines clone there);
# then
#   1. `make demo` as a user other than root must stop, installing nothing, with the apt-get line;
#   2. `make demo` as root must pass, installing what it lacks itself;
#   3. `make test` as root, in the copy under /root, must pass, installing the rest itself;
#   4. the README's crontab line, run as cron runs it (env -i PATH=/usr/bin:/bin SHELL=/bin/sh),
#      must list the sample board after `make install PREFIX=/usr/local`, and again after the
#      Debian package is installed with apt instead.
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

# The worktree's files as git knows them (committed or not), as a fresh clone would hold them:
# the user's copy, and root's under /root.
for tree in home/sysop/veldir root/veldir; do
  mkdir -p "$chroot_dir/$tree"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -c) |
    tar -x -C "$chroot_dir/$tree"
done
chroot "$chroot_dir" chown -R sysop:sysop /home/sysop/veldir
chmod 700 "$chroot_dir/root"

# in_chroot USER LOG COMMAND: runs COMMAND with bash in the user's tree (root's under /root), as
# USER, with a plain environment; its exit code.
in_chroot() {
  local user=$1 log=$2 command=$3 status=0 home=/home/sysop
  [[ $user == root ]] && home=/root
  chroot "$chroot_dir" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i HOME=$home \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8 \
    /bin/bash -c "cd $home/veldir && $command" >"$log" 2>&1 || status=$?
  return $status
}

# as_cron LOG: runs the README's crontab line in the chroot as cron runs it, on the sample board
# written afresh in /srv/bbs; its exit code is that of the check that the list was made and cron
# was mailed only the base passed over.
as_cron() {
  local log=$1 line
  line=$(grep '^ *15 4 \* \* \* ' "$root/README.md" | sed 's/^ *//' | cut -d' ' -f6-)
  rm -rf "$chroot_dir/srv/bbs" "$chroot_dir/srv/www"
  mkdir -p "$chroot_dir/srv/www"
  chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/bin:/bin /bin/sh -c \
    "/root/veldir/build/veldir-board /root/veldir/tools/demo_board.txt /srv/bbs" >"$log" 2>&1 ||
    return 1
  chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/bin:/bin SHELL=/bin/sh HOME=/root \
    /bin/sh -c "$line" >>"$log" 2>"$log.mail" || true
  cat "$log.mail" >>"$log"
  [[ -s $chroot_dir/srv/www/files.txt ]] && ! grep -q 'veldir failed' "$log.mail"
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

step "3. make test JOBS=$jobs as root, in /root/veldir"
start=$SECONDS
if in_chroot root "$logs/3-test.log" "make test JOBS=$jobs"; then
  step "   passed in $((SECONDS - start)) s: $(grep -m1 '^make test: installing' "$logs/3-test.log" || true)"
else
  step "   FAILED after $((SECONDS - start)) s, see $logs/3-test.log"
  failed=1
fi
grep -E 'tests passed|tests failed|left out|cross-check: [0-9]+ comparisons' "$logs/3-test.log" |
  sed 's/^/   /' || true

step "4. the crontab line as cron runs it, after each way of installing"
if in_chroot root "$logs/4-install.log" "make install PREFIX=/usr/local" &&
  as_cron "$logs/4-cron-make-install.log"; then
  step "   after make install PREFIX=/usr/local: listed"
else
  step "   FAILED after make install PREFIX=/usr/local, see $logs/4-*.log"
  failed=1
fi
in_chroot root "$logs/4-uninstall.log" "make uninstall" || true
if in_chroot root "$logs/4-package.log" \
  "make package && apt-get install -y -q ./build/veldir_*.deb" &&
  as_cron "$logs/4-cron-package.log"; then
  step "   after apt install of the package: listed"
else
  step "   FAILED after the package, see $logs/4-package.log and $logs/4-cron-package.log"
  failed=1
fi

step "logs in $logs"
exit "$failed"
