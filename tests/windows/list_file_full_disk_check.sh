#!/usr/bin/env bash
# veldir.exe under Wine on a hard-linked list file on a full ext2 file system, which the list is
# copied over in place: a new list that does not fit fails with 101 and leaves the old list byte
# for byte on both links (an old list of more than a page, so that a copy from its start would
# overwrite the first page before the disk is found full); once there is room, the new list
# stands whole on both. Runs as root in a private mount namespace, with the Wine prefix's server
# started inside it (one started outside would not see the mount).
# Usage: list_file_full_disk_check.sh LINUX_BUILD WINDOWS_BUILD WINE   (WINEPREFIX set by the
# caller, a prefix of this check's own)
set -u
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine=$3
skip() {
  echo "skipped: $1"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "a loop mount needs root"
for tool in unshare mkfs.ext2 mount cmp; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
wineserver=$(dirname "$(command -v "$wine")")/wineserver
[ -x "$wineserver" ] || skip "no wineserver beside $wine"
if [ -z "${VELDIR_PRIVATE_MOUNTS:-}" ]; then
  unshare -m --propagation private true 2>/dev/null || skip "no private mount namespace to be had"
  "$wineserver" -w  # the prefix's server, if one still runs outside, ends first
  VELDIR_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-wine-full-disk.XXXXXX")
mounted=""
cleanup() {
  "$wineserver" -w
  [ -n "$mounted" ] && umount "$scratch/disk"
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

dd if=/dev/zero of="$scratch/disk.img" bs=1k count=2048 status=none
mkfs.ext2 -q -F -m 0 "$scratch/disk.img" || skip "mkfs.ext2 failed"
mkdir "$scratch/disk"
mount -o loop "$scratch/disk.img" "$scratch/disk" 2>/dev/null || skip "no loop mount to be had"
mounted=1
board=$scratch/disk/board
{
  echo 'status path="data/"'
  echo 'base "General" file="GENERAL"'
  for i in $(seq 100 299); do echo "  entry \"F$i.ZIP\" \"file number $i of the board\" blocks=8"; done
} | "$linux/veldir-board" - "$board" >/dev/null
head -c 6000 /dev/zero | tr '\0' x >"$scratch/old"
cp "$scratch/old" "$board/FILES.TXT"
ln "$board/FILES.TXT" "$board/other.txt"
dd if=/dev/zero of="$scratch/disk/filler" bs=1k status=none 2>/dev/null  # until the disk is full

run() {
  (cd "$board" && "$wine" "$windows/veldir.exe" FILES.TXT >"$scratch/out" 2>&1 </dev/null)
  echo $?
}
rc=$(run)
[ "$rc" = 101 ] || fail "a full disk: exit code $rc, not 101: $(tail -c 200 "$scratch/out")"
for link in FILES.TXT other.txt; do
  cmp -s "$scratch/old" "$board/$link" || fail "a full disk: $link is not the old list"
done

rm "$scratch/disk/filler"
rc=$(run)
[ "$rc" = 0 ] || fail "with room: exit code $rc: $(tail -c 200 "$scratch/out")"
grep -q "F299.ZIP" "$board/FILES.TXT" || fail "with room: FILES.TXT holds no whole new list"
cmp -s "$board/FILES.TXT" "$board/other.txt" || fail "with room: the links differ"
[ "$(stat -c %s "$board/FILES.TXT")" -gt 6000 ] || fail "with room: the new list is not longer"

echo "wine full-disk check: $failures failed"
[ "$failures" = 0 ]
