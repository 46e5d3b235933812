#!/usr/bin/env bash
# The nightly crontab line that README.md and veldir(1) show (the same line in both), run as cron
# runs it: in cron's own environment (env -i PATH=/usr/bin:/bin SHELL=/bin/sh HOME=...), with
# sh -c, standard error kept apart as cron mails it; after each way of installing veldir that the
# README gives: `make install PREFIX=/usr/local` (cmake --install into a scratch root with
# DESTDIR) and the Debian package (dpkg -x into another). Each root's bin folders are laid over
# the machine's in a mount namespace of the test's own, so nothing is installed on the machine.
# The line's folders are moved into a scratch folder. A run that lists the board leaves the
# screen in the log and mails only the lines naming the bases it passed over; a run that fails,
# and a board folder that is missing, leave a line on standard error, so that cron mails it; the
# log keeps every run.
#   schedule_test.sh <build dir> <source dir> <cmake> <cpack>
set -euo pipefail

build_dir=$1
source_dir=$2
cmake_command=$3
cpack_command=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The crontab line: the one line that starts with the nightly time.
from_readme=$(grep '^ *15 4 \* \* \* ' "$source_dir/README.md" | sed 's/^ *//' || true)
from_page=$(grep '^15 4 \* \* \* ' "$build_dir/docs/veldir.1" | sed 's/\\-/-/g' || true)
[[ $(wc -l <<<"$from_readme") -eq 1 && -n $from_readme ]] || fail "README.md: no single crontab line: [$from_readme]"
[[ $from_readme == "$from_page" ]] ||
  fail "README.md and veldir(1) show different crontab lines:"$'\n'"$from_readme"$'\n'"$from_page"
line=$(cut -d' ' -f6- <<<"$from_page")
[[ $line == *"/srv/bbs"* && $line == *"/srv/www/"* ]] ||
  fail "the crontab line names no /srv/bbs board or /srv/www list: $line"
line=${line//\/srv\/bbs/$scratch/bbs}
line=${line//\/srv\/www/$scratch/www}

# The mount namespace: as root, with unshare and overlayfs. Where there is none (not root, or a
# container that refuses it), the line's own bin folders are pointed into the root instead: the
# same line and cron's same environment, only the folders' names differ.
probe=$scratch/probe
mkdir -p "$probe/lower" "$probe/over"
namespace=yes
if [[ $EUID -ne 0 ]] || ! command -v unshare >/dev/null ||
  ! unshare --mount --propagation private -- \
    mount -t overlay overlay -o "lowerdir=$probe/lower:$probe/over" "$probe/over" 2>/dev/null; then
  namespace=
  echo "no mount namespace with overlayfs here: the line's /usr/local/bin and /usr/bin are" \
    "pointed into each install's root"
fi

# in_root ROOT COMMAND...: runs the command with ROOT's usr/bin and usr/local/bin (where ROOT has
# them) laid over the machine's, in a mount namespace that ends with it.
in_root() {
  local root=$1
  shift
  unshare --mount --propagation private -- /bin/sh -c '
    root=$1
    shift
    for folder in /usr/bin /usr/local/bin; do
      [ -d "$root$folder" ] || continue
      mkdir -p "$folder" 2>/dev/null
      mount -t overlay overlay -o "lowerdir=$root$folder:$folder" "$folder" || exit 125
    done
    exec "$@"' sh "$root" "$@"
}

# cron_run ROOT: the line as cron runs it; its standard error (the mail) in $scratch/mail.
cron_run() {
  local root=$1 run=("env" "-i" "PATH=/usr/bin:/bin" "SHELL=/bin/sh" "HOME=$scratch" /bin/sh -c)
  if [[ -n $namespace ]]; then
    (cd "$scratch" && in_root "$root" "${run[@]}" "$line" >"$scratch/stdout" 2>"$scratch/mail") ||
      true
    return
  fi
  local pointed=$line
  for folder in /usr/local/bin /usr/bin; do
    [[ -d $root$folder ]] && pointed=${pointed//PATH=\/usr\/local\/bin:\/usr\/bin:/PATH=$root/usr/local/bin:$root/usr/bin:}
  done
  [[ $pointed != "$line" || ! -d $root ]] || fail "the line sets no PATH=/usr/local/bin:/usr/bin: to point"
  (cd "$scratch" && "${run[@]}" "$pointed" >"$scratch/stdout" 2>"$scratch/mail") || true
}

# check_schedule ROOT WAY WHERE: the line's runs after the install WAY into ROOT, which puts
# veldir at WHERE.
check_schedule() {
  local root=$1 way=$2 where=$3
  [[ -x $root$where ]] || { fail "$way: no $where in the install"; return; }
  rm -rf "$scratch/bbs" "$scratch/www" "$scratch/elsewhere" "$scratch/status.dat"
  mkdir "$scratch/www"
  "$build_dir/veldir-board" "$source_dir/tools/demo_board.txt" "$scratch/bbs"

  # The board lists: the screen in the log, the list written, and the mail holds only the
  # lines that name the base it passed over (the demo board's CD-ROM base has no directory
  # file).
  cron_run "$root"
  passed_over='veldir: base #7 "CD-ROM Shelf" passed over: "data/CDROM.dir" is missing
veldir: 1 base passed over; veldir-explain with the same arguments tells why'
  [[ $(cat "$scratch/mail") == "$passed_over" ]] ||
    fail "$way: a run that lists the board mails more than the base it passed over: $(cat "$scratch/mail")"
  [[ ! -s $scratch/stdout ]] || fail "$way: a run writes to cron's standard output: $(cat "$scratch/stdout")"
  grep -q '^Scanning directory lists \.\.\.\.\. 18 files total\.$' "$scratch/bbs/veldir.log" ||
    fail "$way: the log does not hold the run's screen: $(cat "$scratch/bbs/veldir.log" 2>/dev/null)"
  [[ -s $scratch/www/files.txt ]] || fail "$way: the list was not written"

  # The board's status.dat gone: the mail says veldir failed and with which code; the log keeps
  # both runs, the second with its message.
  mv "$scratch/bbs/status.dat" "$scratch/status.dat"
  cron_run "$root"
  grep -q 'veldir failed: exit code 1$' "$scratch/mail" ||
    fail "$way: a failed run mails [$(cat "$scratch/mail")]"
  [[ $(grep -c '^Scanning directory lists' "$scratch/bbs/veldir.log") -eq 1 ]] &&
    grep -q '^STATUS.DAT: File not found\.$' "$scratch/bbs/veldir.log" ||
    fail "$way: the log does not keep both runs: $(cat "$scratch/bbs/veldir.log")"

  # The board's folder missing: a mail too.
  mv "$scratch/bbs" "$scratch/elsewhere"
  cron_run "$root"
  [[ -s $scratch/mail ]] && grep -q 'veldir failed' "$scratch/mail" ||
    fail "$way: a missing board folder mails [$(cat "$scratch/mail")]"
}

# Without an install the line finds no veldir, so the runs below are those of the installs.
mkdir -p "$scratch/bbs" "$scratch/www"
cron_run "$scratch/no-install"
if ! grep -q 'veldir failed: exit code 127$' "$scratch/mail"; then
  echo "note: the line finds a veldir of this machine's own; the runs below may be its"
fi

# `make install PREFIX=/usr/local`, into a scratch root.
local_root=$scratch/make-install
if DESTDIR=$local_root "$cmake_command" --install "$build_dir" --prefix /usr/local --strip \
  >"$scratch/install.log" 2>&1; then
  check_schedule "$local_root" "make install PREFIX=/usr/local" /usr/local/bin/veldir
else
  fail "cmake --install failed: $(cat "$scratch/install.log")"
fi

# The Debian package, unpacked into a scratch root.
if command -v dpkg >/dev/null; then
  if (cd "$scratch" && "$cpack_command" -G DEB -B "$scratch/package" \
    --config "$build_dir/CPackConfig.cmake") >"$scratch/cpack.log" 2>&1; then
    dpkg -x "$scratch"/package/*.deb "$scratch/package-root"
    check_schedule "$scratch/package-root" "the Debian package" /usr/bin/veldir
  else
    fail "cpack failed: $(cat "$scratch/cpack.log")"
  fi
else
  echo "no dpkg: the line is not run after the Debian package"
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "crontab line checks passed"
