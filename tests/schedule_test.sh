#!/usr/bin/env bash
# The nightly crontab line that README.md and veldir(1) show (the same line in both), run as cron
# runs it (sh -c, standard error kept apart, as cron mails it), with its folders moved into a
# scratch folder: a run that lists the board leaves the screen in the log and mails only the
# lines naming the bases it passed over; a run that fails, and a board folder that is missing,
# leave a line on standard error, so that cron mails it; and the log keeps every run.
#   schedule_test.sh <build dir> <source dir>
set -euo pipefail

build_dir=$1
source_dir=$2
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
command=$(cut -d' ' -f6- <<<"$from_page")
[[ $command == *"/srv/bbs"* && $command == *"/srv/www/"* ]] ||
  fail "the crontab line names no /srv/bbs board or /srv/www list: $command"
command=${command//\/srv\/bbs/$scratch/bbs}
command=${command//\/srv\/www/$scratch/www}

mkdir "$scratch/www" "$scratch/bin"
ln -s "$build_dir/veldir" "$scratch/bin/veldir"
"$build_dir/veldir-board" "$source_dir/tools/demo_board.txt" "$scratch/bbs"

# cron_run: the command as cron runs it; its standard error (the mail) in $scratch/mail.
cron_run() {
  (cd "$scratch" && env -i HOME="$scratch" PATH="$scratch/bin:/usr/bin:/bin" sh -c "$command" \
    >"$scratch/stdout" 2>"$scratch/mail") || true
}

# The board lists: the screen in the log, the list written, and the mail holds only the lines
# that name the base it passed over (the demo board's CD-ROM base has no directory file).
cron_run
passed_over='veldir: base #7 "CD-ROM Shelf" passed over: "data/CDROM.dir" is missing
veldir: 1 base passed over; veldir-explain with the same arguments tells why'
[[ $(cat "$scratch/mail") == "$passed_over" ]] ||
  fail "a run that lists the board mails more than the base it passed over: $(cat "$scratch/mail")"
[[ ! -s $scratch/stdout ]] || fail "a run writes to cron's standard output: $(cat "$scratch/stdout")"
grep -q '^Scanning directory lists \.\.\.\.\. 18 files total\.$' "$scratch/bbs/veldir.log" ||
  fail "the log does not hold the run's screen: $(cat "$scratch/bbs/veldir.log" 2>/dev/null)"
[[ -s $scratch/www/files.txt ]] || fail "the list was not written"

# The board's status.dat gone: the mail says veldir failed and with which code; the log keeps
# both runs, the second with its message.
mv "$scratch/bbs/status.dat" "$scratch/status.dat"
cron_run
grep -q 'veldir failed: exit code 1' "$scratch/mail" || fail "a failed run mails [$(cat "$scratch/mail")]"
[[ $(grep -c '^Scanning directory lists' "$scratch/bbs/veldir.log") -eq 1 ]] &&
  grep -q '^STATUS.DAT: File not found\.$' "$scratch/bbs/veldir.log" ||
  fail "the log does not keep both runs: $(cat "$scratch/bbs/veldir.log")"

# The board's folder missing: a mail too.
mv "$scratch/bbs" "$scratch/elsewhere"
cron_run
[[ -s $scratch/mail ]] && grep -q 'veldir failed' "$scratch/mail" ||
  fail "a missing board folder mails [$(cat "$scratch/mail")]"

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "crontab line checks passed"
