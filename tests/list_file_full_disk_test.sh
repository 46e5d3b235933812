#!/bin/bash
# A hard-linked list file on a nearly full ext2 file system (which has no fallocate), copied over
# in place by the built veldir: a new list that does not fit fails with 101 and leaves the old
# list byte for byte on both links; once there is room, the new list stands whole on both; a
# shorter new list ends where it ends; the same list again is dated now. Runs as root in a
# private mount namespace, on a loop device that the mount releases when it goes (or when the
# namespace does).
# usage: list_file_full_disk_test.sh BUILD_FOLDER
set -u
build=$(cd "$1" && pwd)
skip() {
  echo "skipped: $1"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "a loop mount needs root"
for tool in unshare mkfs.ext2 mount losetup cmp; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
if [ -z "${VELDIR_PRIVATE_MOUNTS:-}" ]; then
  # A chroot (or a container) whose root is no mount point cannot make its mounts private.
  unshare -m --propagation private true 2>/dev/null || skip "no private mount namespace to be had"
  VELDIR_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-full-disk.XXXXXX")
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$scratch/disk"
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
check() {  # check WHAT COMMAND...: counts a failure, and says what failed
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

mkdir "$scratch/disk" "$scratch/tmp"
truncate -s 6M "$scratch/disk.img"
mkfs.ext2 -q -F -m 0 "$scratch/disk.img" || skip "mkfs.ext2 failed"
mount -o loop "$scratch/disk.img" "$scratch/disk" 2>/dev/null || skip "no loop device to mount on"
mounted=yes
disk=$scratch/disk
if fallocate -n -l 4096 "$disk/probe" 2>/dev/null; then skip "this ext2 has fallocate"; fi
rm -f "$disk/probe"

# Boards whose lists are about 1.4 MB, 0.9 MB and 0.4 MB; each list as a run writes it anew.
for board in big:20000 old:13000 small:6000; do
  name=${board%%:*}
  "$build/veldir-board" --synthetic 5 "${board#*:}" "$scratch/$name" >/dev/null
  (cd "$scratch/$name" && "$build/veldir" FILES.TXT >/dev/null) || exit 1
done
list() { veldir_run "$1" "$disk/FILES.TXT"; }
veldir_run() {
  (cd "$scratch/$1" && TMPDIR=$scratch/tmp "$build/veldir" "$2" >"$scratch/out" 2>&1)
}

cp "$scratch/old/FILES.TXT" "$disk/FILES.TXT"
ln "$disk/FILES.TXT" "$disk/PUBLISHED.TXT"
# Leave about 270 KiB free (no blocks kept for root): less than the new list needs beyond the
# old one.
free_kib=$(df -k --output=avail "$disk" | tail -1)
dd if=/dev/zero of="$disk/filler" bs=1K count=$((free_kib - 270)) status=none 2>/dev/null

list big
code=$?
check "a list that does not fit ends with 101 (got $code: $(cat "$scratch/out" | tail -1))" \
  test "$code" = 101
check "the old list stays byte for byte" cmp -s "$scratch/old/FILES.TXT" "$disk/FILES.TXT"
check "its other link too" cmp -s "$scratch/old/FILES.TXT" "$disk/PUBLISHED.TXT"
check "nothing left in the temporary folder" test -z "$(ls -A "$scratch/tmp")"

rm "$disk/filler"
list big
code=$?
check "with room, the run ends 0 (got $code)" test "$code" = 0
check "the new list stands whole" cmp -s "$scratch/big/FILES.TXT" "$disk/FILES.TXT"
check "on both links" cmp -s "$scratch/big/FILES.TXT" "$disk/PUBLISHED.TXT"

list small
code=$?
check "a shorter list ends 0 (got $code)" test "$code" = 0
check "the shorter list ends where it ends" cmp -s "$scratch/small/FILES.TXT" "$disk/FILES.TXT"

# The same list again: nothing of it differs, so nothing is rewritten, yet it is dated now, as a
# list put in place by a rename is.
touch -d 2000-01-01 "$disk/FILES.TXT"
list small
code=$?
check "the same list again ends 0 (got $code)" test "$code" = 0
check "the same list stands" cmp -s "$scratch/small/FILES.TXT" "$disk/PUBLISHED.TXT"
check "and is dated now" test "$(stat -c %Y "$disk/PUBLISHED.TXT")" -gt $(($(date +%s) - 600))

[ "$failures" = 0 ] && echo "passed" && exit 0
exit 1
