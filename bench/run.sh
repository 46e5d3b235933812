#!/usr/bin/env bash
# The benchmark: veldir against the floor of the same board, on a medium and a large synthetic
# board that the board builder writes into a scratch folder (removed at the end).
#
# The floor is a program of the bench's own (veldir-bench-floor, bench/floor.cc): it reads
# status.dat, uploads.dat, each directory file that veldir lists (the visible bases) and
# verbose.dat once each, whole, through one buffer of 1 MiB, and writes as many bytes as veldir's
# list file the way veldir replaces its list: a temporary file in the board's folder, flushed to
# the disk, renamed over the floor's own list file, the folder flushed. veldir does more than
# that: it reads each visible base's directory file in two passes (the counting pass keeps it
# open for the listing pass while descriptors allow; the medium board is timed once more under
# `ulimit -n 256`, where each is opened again), looks at each file and asks its access before
# opening it, and, where the list file is there from the run before, checks every file that
# uploads.dat names against it. For each board the bench also prints where veldir's time above
# the floor goes: user time, system time and the rest.
#
# Each board is timed in both states a nightly run meets: the list file there from the run
# before, and no list file (removed, untimed, before each run of either program). Timing is warm
# (each program is run a few times first, so that the page cache holds the board) and in
# interleaved pairs: each pair times veldir and the floor one after the other (veldir first in
# even pairs, the floor first in odd ones), and the ratio given is the median of the pairs'
# ratios, measured in the same run. veldir's standard output goes through a pipe
# (| cat >/dev/null), as from cron.
#
# The goals (veldir at most 1.5 times the floor at 1,000,000 entries and 2.0 times on the medium
# board, and the others under "goals:") are reported as met or over the goal; none of them fails
# the run. The run fails (exit 1) only where a list file or screen differs from what the program
# wrote before, or where the board dated ahead costs more than 1.5 times the same board dated
# back.
#
# The history (--history=FILE) is timed on the large board against the run without it: the
# program itself where a trial run shows that it keeps one, the history's work timed in-process
# (veldir-bench-history) beside the run otherwise; the row says which it timed.
#
# Usage: bench/run.sh BUILD_DIR   (`make bench` builds build-bench and passes it)
#        VELDIR_BENCH_PLAIN=1 bench/run.sh BUILD_DIR   (as without hyperfine and strace)
set -euo pipefail

build=$(cd "${1:-build-bench}" && pwd)
# The bench's own folder, as an absolute name: the blocks below run in the scratch folder.
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
veldir="$build/veldir"
board_tool="$build/veldir-board"
peak_tool="$build/veldir-bench-peak"
floor_tool="$build/veldir-bench-floor"
for tool in "$veldir" "$board_tool" "$floor_tool"; do
  [[ -x "$tool" ]] || { echo "bench: $tool is not built" >&2; exit 1; }
done

# The boards: name, bases, entries, interleaved pairs timed in each state. Half the entries have
# four extended lines, a fifth of the bases are hidden from the reference caller.
boards=(
  "medium 2000 32000 31"
  "large 10000 1000000 21"
)
# The states a board is timed in: the list file there from the run before, or none.
states=(present none)
declare -A state_label=(
  [present]="list file present from the run before"
  [none]="no list file (removed before each run)"
)
seed=7
verbose_share=0.5
hidden_share=0.2

# What the boards' list files and transcripts must hold, byte for byte: sha256 sums of what the
# program wrote before any change made for speed. A change that alters the output fails here.
declare -A expected_list=(
  [medium]=934a799871b7263a75fec4ea0ae5008e66920906ce05e5ef09453545c11a6dfe
  [large]=2bb7f955e12bd58d4e2efb2dad1096fcff407707e62c47121c038a470db1ac66
)
declare -A expected_screen=(
  [medium]=40c99bba89f494e1921c8f9dbaaa81e1addf82615d67e989dd684bbbb24af7d4
  [large]=73b1b571925c4160edbace144c4fd2b40584ff5956597b20e32216e84eb5741c
)

# hyperfine, strace and GNU time, where they can be had; each is optional.
install_missing() {
  local wanted=()
  command -v hyperfine >/dev/null || wanted+=(hyperfine)
  command -v strace >/dev/null || wanted+=(strace)
  [[ -x /usr/bin/time ]] || wanted+=(time)
  ((${#wanted[@]})) || return 0
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
    echo "bench: installing ${wanted[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${wanted[@]}" >/dev/null 2>&1 || true
  fi
}
install_missing
have_hyperfine=$(command -v hyperfine >/dev/null && echo 1 || echo 0)
have_strace=$(command -v strace >/dev/null && echo 1 || echo 0)
# VELDIR_BENCH_PLAIN=1 runs as on a machine without hyperfine and strace.
if [[ ${VELDIR_BENCH_PLAIN:-0} == 1 ]]; then
  have_hyperfine=0
  have_strace=0
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veldir-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The median of the numbers in a file, one a line.
median() {
  sort -g "$1" | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Times one run of the script given (untimed first: the shell command prepare) and prints its
# wall time in seconds: hyperfine's, less the shell's start, or a date +%s%N pair around a
# subshell where hyperfine is not there (both programs of a pair then pay the same subshell).
time_one() {
  local script="$1" prepare="$2"
  if ((have_hyperfine)); then
    hyperfine --style none --runs 1 --prepare "$prepare" --export-json one.json ". ./$script" \
      >/dev/null 2>&1
    awk '/"times": \[/ { inside = 1; next } inside { gsub(/[ ,]/, ""); print; exit }' one.json
  else
    local start end
    eval "$prepare"
    start=$(date +%s%N)
    # shellcheck disable=SC1090  # written by this script
    (. "./$script")
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.9f\n", ns / 1e9 }'
  fi
}

# Times ./veldir.sh and ./floor.sh in the current folder (or the two scripts given after the
# pairs) in PAIRS interleaved pairs, the first script run first in even pairs and second in odd
# ones, each run after the shell command PREPARE (untimed; none by default). Leaves the run times
# in times.0 (the first script) and times.1 (the second), in seconds, line n from pair n, and
# each pair's ratio (first / second) in ratios.
time_pairs() {
  local pairs="$1" first="${2:-veldir.sh}" second="${3:-floor.sh}" prepare="${4:-:}" pair
  rm -f times.0 times.1 ratios
  for ((pair = 0; pair < pairs; pair++)); do
    if ((pair % 2 == 0)); then
      time_one "$first" "$prepare" >>times.0
      time_one "$second" "$prepare" >>times.1
    else
      time_one "$second" "$prepare" >>times.1
      time_one "$first" "$prepare" >>times.0
    fi
  done
  paste times.0 times.1 | awk '{ printf "%.6f\n", ($2 > 0 ? $1 / $2 : 0) }' >ratios
}

# Runs ./veldir.sh and ./floor.sh in the current folder (or the two scripts given) three times
# each, untimed, so that the page cache holds what they read and each has its list file from a
# run before.
warm_up() {
  local first="${1:-veldir.sh}" second="${2:-floor.sh}"
  # shellcheck disable=SC1090  # written by this script
  for _ in 1 2 3; do
    (. "./$first")
    (. "./$second")
  done
}

# The peak resident memory of one run of veldir, in KiB; the arguments are veldir's (FILES.TXT
# when none are given).
peak_memory() {
  (($#)) || set -- FILES.TXT
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f %M -o peak.txt "$veldir" "$@" | cat >/dev/null
  elif [[ -x "$peak_tool" ]]; then
    "$peak_tool" peak.txt "$veldir" "$@" | cat >/dev/null
  else
    echo "?" >peak.txt
  fi
  tail -n 1 peak.txt
}

# The system calls of one run of veldir: the total, then "name count" lines, most called first.
# What veldir says on standard error (the bases a board passes over) is kept in errors.txt.
count_syscalls() {
  strace -c -f -o strace.txt "$veldir" FILES.TXT 2>errors.txt | cat >/dev/null
  awk '$NF == "total" { print $4 }' strace.txt
  awk '/^-/ { section++; next } section == 1 { print $NF, $4 }' strace.txt | sort -k2,2nr
}

# The directory files that veldir opens, in the order it first opens them: from a traced run
# where strace is there, else from the list file's headings (the builder names the base of
# heading "Topic 01234" S0001234).
visible_directory_files() {
  if ((have_strace)); then
    # -y gives each descriptor's path: the names veldir opens from the data folder it holds
    # open are given to openat by their last component alone.
    strace -f -y -e trace=openat -o opens.txt "$veldir" FILES.TXT | cat >/dev/null
    # Only the opens that succeeded: a name that needs resolving is tried as formed first.
    grep -oE ' = [0-9]+<[^>]*\.dir>$' opens.txt | sed -E 's/^ = [0-9]+<(.*)>$/\1/' |
      awk '!seen[$0]++'
  else
    tr -d '\r' <FILES.TXT | awk '{ line = $0; sub(/ <No-Ratio>$/, "", line) }
      prev == "" && before == "" && line ~ / [0-9]+$/ {
        printf "data/S%07d.dir\n", substr(line, match(line, /[0-9]+$/)) }
      { before = prev; prev = $0 }'
  fi
}

# Writes floor.sh: the floor of the board in the current folder for a list file of $1 bytes,
# the floor program reading what veldir reads and replacing its own list file, FLOOR.TXT.
write_floor() {
  local list_bytes="$1"
  printf '%q FLOOR.TXT %d' "$floor_tool" "$list_bytes"
  printf ' %q' status.dat data/uploads.dat "${directories[@]}" data/verbose.dat
  printf '\n'
}

# The machine's load averages (1, 5 and 15 minutes), as uptime gives them: the machine is shared.
load_average() {
  cut -d' ' -f1-3 /proc/loadavg
}

# The mean wall, user and system time of one run of a script, in ms ("wall user system"): RUNS
# runs in a subshell, timed around the loop, its children's times as the shell's `times` gives
# them (the scripts' shells included, which both programs pay alike).
cpu_split() {
  local script="$1" runs="$2" start end
  start=$(date +%s%N)
  # shellcheck disable=SC1090  # written by this script
  (for ((run = 0; run < runs; run++)); do . "./$script"; done; times) | tail -n 1 >cpu.txt
  end=$(date +%s%N)
  awk -v n="$runs" -v ns=$((end - start)) '{
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%.2f %.2f %.2f\n", ns / 1e6 / n, (u[1] * 60 + u[2]) * 1e3 / n,
      (s[1] * 60 + s[2]) * 1e3 / n }' cpu.txt
}

# The shell command run, untimed, before each timed run in STATE: none removes both list files.
prepare_for() {
  [[ $1 == none ]] && echo 'rm -f FILES.TXT FLOOR.TXT' || echo ':'
}

output_differs=0
declare -A median_veldir median_floor median_ratio peak calls bases_of entries_of listed_of
declare -A visible_bases_of
echo "veldir benchmark: warm page cache, standard output through a pipe," \
  "medians of interleaved pairs (veldir and the floor program, one after the other)"
echo "timer: $( ((have_hyperfine)) && echo hyperfine || echo 'date +%s%N around a subshell')"
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(load_average) at the start"
for board in "${boards[@]}"; do
  read -r name bases entries pairs <<<"$board"
  bases_of[$name]=$bases
  entries_of[$name]=$entries
  folder="$scratch/$name"
  mkdir -p "$folder"
  summary=$("$board_tool" --synthetic "$bases" "$entries" "$folder" --seed "$seed" \
    --verbose-share "$verbose_share" --hidden-share "$hidden_share")
  listed=$(sed -E 's/.*entries [0-9]+ \(visible ([0-9]+)\).*/\1/' <<<"$summary")
  listed_of[$name]=$listed
  visible_bases_of[$name]=$((bases - $(sed -E 's/.*bases [0-9]+ \(hidden ([0-9]+)\).*/\1/' <<<"$summary")))
  cd "$folder"

  "$veldir" FILES.TXT | cat >screen.txt
  list_bytes=$(stat -c %s FILES.TXT)
  output_ok=yes
  [[ $(sha256sum <FILES.TXT | cut -d' ' -f1) == "${expected_list[$name]}" ]] || output_ok=NO
  [[ $(sha256sum <screen.txt | cut -d' ' -f1) == "${expected_screen[$name]}" ]] || output_ok=NO
  [[ $output_ok == yes ]] || output_differs=1

  mapfile -t directories < <(visible_directory_files)
  write_floor "$list_bytes" >floor.sh
  printf '%q FILES.TXT | cat >/dev/null\n' "$veldir" >veldir.sh
  read_bytes=$(cat status.dat data/uploads.dat "${directories[@]}" data/verbose.dat | wc -c)

  echo
  echo "$name board: $summary"
  echo "  list file ${list_bytes} bytes; list file and screen as before the speed work: $output_ok"
  echo "  floor: veldir-bench-floor reads status.dat, uploads.dat, ${#directories[@]} directory" \
    "files and verbose.dat (${read_bytes} bytes) and writes and replaces ${list_bytes} bytes"
  warm_up
  for state in "${states[@]}"; do
    time_pairs "$pairs" veldir.sh floor.sh "$(prepare_for "$state")"
    median_veldir[$name,$state]=$(median times.0)
    median_floor[$name,$state]=$(median times.1)
    median_ratio[$name,$state]=$(median ratios)
    echo "  ${state_label[$state]}:"
    awk -v v="${median_veldir[$name,$state]}" -v f="${median_floor[$name,$state]}" \
      -v r="${median_ratio[$name,$state]}" -v n="$(wc -l <ratios)" -v listed="$listed" 'BEGIN {
        printf "    veldir median %8.2f ms   floor median %8.2f ms   (%d pairs)\n",
          v * 1e3, f * 1e3, n
        printf "    ratio (median of the pairs) %.2f   entries/s %.0f (%d listed)\n",
          r, listed / v, listed }'
    echo "    load average after the pairs: $(load_average)"
  done
  # Where veldir's time above the floor goes, with the list file there from the run before:
  # user time (its own work: decoding, formatting, the names), system time (the calls), and the
  # rest of the wall time (waiting, mostly for the flush to the disk: below zero where veldir's
  # longer work overlaps the disk's writing of the list), each the difference of the two
  # programs' means.
  read -r wall_veldir user_veldir system_veldir <<<"$(cpu_split veldir.sh 11)"
  read -r wall_floor user_floor system_floor <<<"$(cpu_split floor.sh 11)"
  awk -v uv="$user_veldir" -v sv="$system_veldir" -v uf="$user_floor" -v sf="$system_floor" \
    -v wv="$wall_veldir" -v wf="$wall_floor" 'BEGIN {
    printf "  above the floor, list file present (means of 11 runs each, %.1f ms against %.1f):" \
      " %+.1f ms: user %+.1f ms (%.1f against %.1f), system %+.1f ms (%.1f against %.1f)," \
      " the rest (waiting) %+.1f ms\n", wv, wf, wv - wf, uv - uf, uv, uf, sv - sf, sv, sf,
      (wv - wf) - (uv - uf) - (sv - sf) }'
  # The last timed runs leave both list files there, as the peak and the calls want them.
  peak[$name]=$(peak_memory)
  echo "  peak resident memory, list file present: ${peak[$name]} KiB"
  if ((have_strace)); then
    for state in "${states[@]}"; do
      [[ $state == none ]] && rm -f FILES.TXT
      mapfile -t counted < <(count_syscalls)
      calls[$name,$state]=${counted[0]}
      echo "  system calls, ${state_label[$state]%% (*}: ${counted[0]}:" \
        "$(printf '%s, ' "${counted[@]:1:7}" | sed 's/, $//')"
      awk -v c="${counted[0]}" -v b="$bases" -v e="$entries" 'BEGIN {
        printf "    per base %.2f, per entry %.4f (%d bases, %d entries)\n", c / b, c / e, b, e }'
    done
  else
    echo "  system calls: strace is not installed"
  fi
  cd "$scratch"
done

# The medium board with fewer descriptors than its visible bases: run under `ulimit -n 256`,
# which leaves none to keep beyond the reserve, so that the listing pass opens each directory
# file again (the path of a machine that allows few open files). Timed in interleaved pairs
# against the floor of the same board and against veldir with the machine's limit (keeping),
# the list file there from the run before; its list file and screen must be the same.
reopen_pairs=31
cd "$scratch/medium"
printf 'ulimit -n 256\n%q FILES.TXT | cat >/dev/null\n' "$veldir" >reopen.sh
reopen_same=yes
(ulimit -n 256 && "$veldir" FILES.TXT | cat >reopen-screen.txt)
[[ $(sha256sum <FILES.TXT | cut -d' ' -f1) == "${expected_list[medium]}" ]] || reopen_same=NO
cmp -s reopen-screen.txt screen.txt || reopen_same=NO
[[ $reopen_same == yes ]] || output_differs=1
warm_up reopen.sh floor.sh
time_pairs "$reopen_pairs" reopen.sh floor.sh
reopen_time=$(median times.0)
reopen_floor=$(median times.1)
reopen_ratio=$(median ratios)
time_pairs "$reopen_pairs" reopen.sh veldir.sh
reopen_kept=$(median times.1)
reopen_to_kept=$(median ratios)
echo
echo "medium board under ulimit -n 256 (no directory file kept: each opened again for the" \
  "listing), list file present from the run before"
echo "  list file and screen as with the files kept: $reopen_same;" \
  "load average after the pairs: $(load_average)"
awk -v v="$reopen_time" -v f="$reopen_floor" -v r="$reopen_ratio" -v k="$reopen_kept" \
  -v rk="$reopen_to_kept" -v n="$reopen_pairs" 'BEGIN {
  printf "  veldir median %8.2f ms   floor median %8.2f ms   ratio %.2f (%d pairs)\n",
    v * 1e3, f * 1e3, r, n
  printf "  against veldir keeping its files (median %.2f ms): ratio %.2f (%d pairs)\n",
    k * 1e3, rk, n }'
if ((have_strace)); then
  mapfile -t reopen_calls < <(ulimit -n 256 && count_syscalls)
  awk -v c="${reopen_calls[0]}" -v k="${calls[medium,present]}" -v b="${bases_of[medium]}" 'BEGIN {
    printf "  system calls per base %.2f (keeping: %.2f)\n", c / b, k / b }'
fi

# The history on the large board: what --history adds to a run, timed in interleaved pairs with
# the run without it, the ratio the median of the pairs'. Where this veldir keeps a history (a
# trial run with --history=FILE succeeds and writes FILE), each pair times the program itself,
# with and without the option, the history there from the run before (a night like any other).
# Where it does not, each pair times a run without it and, in-process, the history's own work on
# a history of the board's shape (bench/history_bench.cc: last night's history of the visible
# bases' entries, tonight's listing with a percent of them gone and two percent new): the index,
# the update and the new history flushed to the disk; the ratio is then (run + that work) / run,
# and a second one adds the counting pass's reads of a --new run.
history_pairs=21
history_tool="$build/veldir-bench-history"
cd "$scratch/large"
rm -f HISTORY.TXT
history_kind=micro
if "$veldir" FILES.TXT --history=HISTORY.TXT >/dev/null 2>&1 && [[ -f HISTORY.TXT ]]; then
  history_kind=program
fi
echo
if [[ $history_kind == program ]]; then
  printf '%q FILES.TXT --history=HISTORY.TXT | cat >/dev/null\n' "$veldir" >history.sh
  warm_up history.sh veldir.sh
  time_pairs "$history_pairs" history.sh veldir.sh
  history_ratio=$(median ratios)
  history_peak=$(peak_memory FILES.TXT --history=HISTORY.TXT)
  echo "the history on the large board: veldir --history=FILE against veldir, $history_pairs" \
    "interleaved pairs, the history there from the run before ($(stat -c %s HISTORY.TXT) bytes;" \
    "load average $(load_average))"
  awk -v h="$(median times.0)" -v v="$(median times.1)" -v r="$history_ratio" 'BEGIN {
    printf "  --history median %8.2f ms   without %8.2f ms   ratio %.2f\n", h * 1e3, v * 1e3, r }'
  echo "  --history peak resident memory: $history_peak KiB (without: ${peak[large]} KiB)"
  # --new=7 on the same history: its counting pass knows each base's count before the listing.
  printf '%q FILES.TXT --history=HISTORY.TXT --new=7 2>/dev/null | cat >/dev/null\n' "$veldir" >new.sh
  warm_up new.sh veldir.sh
  time_pairs "$history_pairs" new.sh veldir.sh
  history_new_ratio=$(median ratios)
  history_new_peak=$(peak_memory FILES.TXT --history=HISTORY.TXT --new=7 2>/dev/null)
  awk -v h="$(median times.0)" -v v="$(median times.1)" -v r="$history_new_ratio" 'BEGIN {
    printf "  --new=7 median %8.2f ms   without %8.2f ms   ratio %.2f\n", h * 1e3, v * 1e3, r }'
  echo "  --new=7 peak resident memory: $history_new_peak KiB"
elif [[ -x $history_tool ]]; then
  history_bases=${visible_bases_of[large]}
  history_per_base=$((listed_of[large] / history_bases))
  "$history_tool" make HISTORY.old "$history_bases" "$history_per_base"
  rm -f history.pairs
  history_night() { "$history_tool" night HISTORY.old HISTORY.new "$history_bases" "$history_per_base"; }
  history_night >/dev/null
  for ((pair = 0; pair < history_pairs; pair++)); do
    if ((pair % 2 == 0)); then
      run_time=$(time_one veldir.sh :)
      work=$(history_night)
    else
      work=$(history_night)
      run_time=$(time_one veldir.sh :)
    fi
    echo "$run_time $work" >>history.pairs
  done
  # Columns: the run's seconds, then the history's times (ms): index update flush history
  # loads history+loads map_loads, then peak_kib grown_kib entries anon_kib anon_before_kib.
  awk '{ print ($1 * 1e3 + $5) / ($1 * 1e3) }' history.pairs >history.ratios
  awk '{ print ($1 * 1e3 + $7) / ($1 * 1e3) }' history.pairs >history.new.ratios
  history_ratio=$(median history.ratios)
  history_new_ratio=$(median history.new.ratios)
  column_median() { awk -v c="$1" '{ print $c }' history.pairs >history.column; median history.column; }
  history_peak=$(column_median 9)
  history_peak_most=$(awk '{ print $9 }' history.pairs | sort -n | tail -n 1)
  echo "the history on the large board: this veldir keeps none yet (a trial run with" \
    "--history=FILE did not write one), so each of $history_pairs interleaved pairs times veldir" \
    "without it and the history's own work in-process (veldir-bench-history: $history_bases" \
    "bases of $history_per_base entries, $(stat -c %s HISTORY.old) bytes; load average" \
    "$(load_average))"
  awk -v v="$(column_median 1)" -v i="$(column_median 2)" -v u="$(column_median 3)" \
    -v f="$(column_median 4)" -v h="$(column_median 5)" -v l="$(column_median 6)" \
    -v m="$(column_median 8)" -v r="$history_ratio" -v rn="$history_new_ratio" 'BEGIN {
    printf "  veldir median %8.2f ms; the history: index %.2f ms, update %.2f ms, flush %.2f ms," \
      " together %.2f ms\n", v * 1e3, i, u, f, h
    printf "  expected cost of --history: (veldir + history) / veldir %.2f (median of the pairs)\n", r
    printf "  with --new, the counting pass reading each base once more (%.2f ms; %.2f ms through" \
      " loadHistoryBase): %.2f\n", l, m, rn }'
  echo "  the history's work, peak resident memory of its process: median $history_peak KiB," \
    "at most $history_peak_most KiB, $(column_median 10) KiB of it grown during the work" \
    "(veldir without it: ${peak[large]} KiB); its memory that is no file's as the update ends:" \
    "$(column_median 12) KiB, $(column_median 13) KiB before the work"
else
  echo "the history on the large board: left out ($history_tool is not built)"
fi
rm -f HISTORY.TXT HISTORY.old HISTORY.new
cd "$scratch"

# The list's other forms on the large board: the page (--html) and the document (--json), each
# timed interleaved with the text list in the same run, each into a list file of its own that is
# there from the run before (as the text list's is); their peak memory on both boards, which must
# not grow with the entries (nothing but a row and the page's contents is held); and their bytes,
# which must be what the program wrote when the forms were made (the page: since its colours,
# links back to the contents, size legend and off-screen sections; the document: when its keys
# last changed).
declare -A expected_form=(
  [html]=8defdb3a42b77dd4863222d09b8edacf36a5ba0085f76a9d7be9c8ec3104e234
  [json]=d2dae24aef34400261bc7564b5951cf1d0f8e2bba05c651c1be0c4e3f67ee924
)
# The sha256 sum of a form's list file. The document names the reference caller's birth date,
# which is the day of the run (the caller turns its age that day), and the moment it was made:
# both are blanked first, so that the sum is the same on every day.
form_checksum() {
  if [[ $1 == json ]]; then
    sed -E '1,5s/"(birthDate|generated)":"[^"]*"/"\1":""/' "$2" | sha256sum | cut -d' ' -f1
  else
    sha256sum <"$2" | cut -d' ' -f1
  fi
}
declare -A median_form median_text form_ratio form_peak form_bytes form_ok
cd "$scratch/large"
forms_pairs=21
text_bytes=$(stat -c %s FILES.TXT)
printf '%q FILES.TXT | cat >/dev/null\n' "$veldir" >text.sh
for form in html json; do
  printf '%q FILES.%s --%s | cat >/dev/null\n' "$veldir" "$form" "$form" >"$form.sh"
  warm_up text.sh "$form.sh"
  form_bytes[$form]=$(stat -c %s "FILES.$form")
  form_ok[$form]=yes
  [[ $(form_checksum "$form" "FILES.$form") == "${expected_form[$form]}" ]] || form_ok[$form]=NO
  [[ ${form_ok[$form]} == yes ]] || output_differs=1
  time_pairs "$forms_pairs" "$form.sh" text.sh
  median_form[$form]=$(median times.0)
  median_text[$form]=$(median times.1)
  form_ratio[$form]=$(median ratios)
  form_peak[$form,large]=$(peak_memory "FILES.$form" "--$form")
  form_peak[$form,medium]=$(cd "$scratch/medium" && peak_memory "FILES.$form" "--$form")
done
echo
echo "the list's forms on the large board, each timed in $forms_pairs interleaved pairs with the" \
  "text list, each list file present from the run before (load average $(load_average))"
for form in html json; do
  awk -v f="$form" -v t="${median_text[$form]}" -v m="${median_form[$form]}" \
    -v r="${form_ratio[$form]}" -v b="${form_bytes[$form]}" -v l="${text_bytes}" \
    -v ok="${form_ok[$form]}" 'BEGIN {
    printf "  --%s median %8.2f ms   text list median %8.2f ms   ratio %.2f   %d bytes" \
      " (%.2f times the text list); as when the forms were made: %s\n",
      f, m * 1e3, t * 1e3, r, b, b / l, ok }'
  echo "  --$form peak resident memory: medium board ${form_peak[$form,medium]} KiB," \
    "large board ${form_peak[$form,large]} KiB"
done
cd "$scratch"

# The medium board as copied from a DOS disk: a data path C:\BBS\DATA\ and every folder and file
# in lower case, kept in a folder that VELDIR_DRIVE_C names, against the same board stored with
# the names its data forms (C: a folder beside status.dat), timed in interleaved pairs in the
# same run, the ratio the median of the pairs'. Both run with the list file there from the run
# before, so the guard identifies every base.
lower_case_names() {
  local from="$1" name lower
  (cd "$from" && find . -depth -mindepth 1) | while read -r name; do
    lower=${name##*/}
    lower=${lower,,}
    [[ $lower == "${name##*/}" ]] || mv "$from/$name" "$from/${name%/*}/$lower"
  done
}
read -r _ names_bases names_entries names_pairs <<<"${boards[0]}"
names_dir="$scratch/names"
mkdir -p "$names_dir/exact" "$names_dir/lower"
for form in exact lower; do
  "$board_tool" --synthetic "$names_bases" "$names_entries" "$names_dir/$form" --seed "$seed" \
    --verbose-share "$verbose_share" --hidden-share "$hidden_share" \
    --data-path 'C:\BBS\DATA\' >/dev/null
done
mv "$names_dir/lower/C:" "$names_dir/lower/drive-c"
lower_case_names "$names_dir/lower/drive-c"
cd "$names_dir"
printf 'cd exact && %q FILES.TXT | cat >/dev/null\n' "$veldir" >exact.sh
printf 'cd lower && VELDIR_DRIVE_C=%q %q FILES.TXT | cat >/dev/null\n' \
  "$names_dir/lower/drive-c" "$veldir" >lower.sh
warm_up lower.sh exact.sh
names_same=yes
cmp -s exact/FILES.TXT lower/FILES.TXT || names_same=NO
[[ $names_same == yes ]] || output_differs=1
time_pairs "$names_pairs" lower.sh exact.sh
names_lower=$(median times.0)
names_exact=$(median times.1)
names_ratio=$(median ratios)
names_peak_exact=$(cd exact && peak_memory)
names_peak_lower=$(cd lower && VELDIR_DRIVE_C="$names_dir/lower/drive-c" peak_memory)
echo
echo "medium board copied from DOS (lower case under VELDIR_DRIVE_C, data path C:\\BBS\\DATA\\)" \
  "against the same board stored as its data names it"
echo "  list files identical: $names_same; load average after the pairs: $(load_average)"
awk -v e="$names_exact" -v l="$names_lower" -v r="$names_ratio" -v n="$names_pairs" 'BEGIN {
  printf "  exact names median %8.2f ms   lower case median %8.2f ms   ratio %.3f (%d pairs)\n",
    e * 1e3, l * 1e3, r, n }'
echo "  peak resident memory: exact ${names_peak_exact} KiB, lower case ${names_peak_lower} KiB"
if ((have_strace)); then
  mapfile -t names_calls_exact < <(cd exact && count_syscalls)
  mapfile -t names_calls_lower < <(cd lower && VELDIR_DRIVE_C="$names_dir/lower/drive-c" count_syscalls)
  awk -v e="${names_calls_exact[0]}" -v l="${names_calls_lower[0]}" -v b="$names_bases" 'BEGIN {
    printf "  system calls per base: exact %.3f, lower case %.3f (%+.3f)\n", e / b, l / b, (l - e) / b }'
fi
cd "$scratch"

# The memory a kept folder entry costs: a board of 50,000 bases with one entry each, its data
# folder in lower case (so that it is listed and kept) against the same board as named. Measured
# in both states a nightly run meets: no list file yet, and last night's list present, where the
# guard looks up every base's name beside it, so that the board with exact names lists and keeps
# its data folder too. Each figure is the median of three runs (time) and the peak of the last.
wide_bases=50000
mkdir -p "$scratch/wide/exact" "$scratch/wide/lower"
for form in exact lower; do
  "$board_tool" --synthetic "$wide_bases" "$wide_bases" "$scratch/wide/$form" --seed "$seed" \
    --data-path 'DATA\' >/dev/null
done
lower_case_names "$scratch/wide/lower"
wide_entries=$(ls "$scratch/wide/lower/data" | wc -l)
# wide_state FOLDER STATE: median seconds of three runs and the peak memory (KiB) of the last,
# each run with no list file (STATE none) or with the list of the run before (STATE present).
wide_state() {
  local folder=$1 state=$2 run start end
  (
    cd "$folder"
    rm -f FILES.TXT wide.times
    [[ $state == present ]] && "$veldir" FILES.TXT >/dev/null
    for run in 1 2 3; do
      [[ $state == none ]] && rm -f FILES.TXT
      start=$(date +%s%N)
      "$veldir" FILES.TXT | cat >/dev/null
      end=$(date +%s%N)
      awk -v ns=$((end - start)) 'BEGIN { printf "%.6f\n", ns / 1e9 }' >>wide.times
    done
    [[ $state == none ]] && rm -f FILES.TXT
    printf '%s %s\n' "$(median wide.times)" "$(peak_memory)"
  )
}
echo
for state in none present; do
  read -r wide_time_exact wide_peak_exact <<<"$(wide_state "$scratch/wide/exact" "$state")"
  read -r wide_time_lower wide_peak_lower <<<"$(wide_state "$scratch/wide/lower" "$state")"
  label=$([[ $state == none ]] && echo "no list file yet" || echo "last night's list present")
  awk -v te="$wide_time_exact" -v tl="$wide_time_lower" -v pe="$wide_peak_exact" \
    -v pl="$wide_peak_lower" -v label="$label" 'BEGIN {
    printf "50,000 bases, %s: exact names %.2f s, %d KiB; lower case %.2f s, %d KiB\n",
      label, te, pe, tl, pl }'
  if [[ $state == none && $wide_peak_exact =~ ^[0-9]+$ && $wide_peak_lower =~ ^[0-9]+$ ]]; then
    kept_entry_bytes=$(awk -v e="$wide_peak_exact" -v l="$wide_peak_lower" -v n="$wide_entries" \
      'BEGIN { print (l - e) * 1024 / n }')
    awk -v e="$wide_peak_exact" -v l="$wide_peak_lower" -v n="$wide_entries" 'BEGIN {
      printf "kept folder entries: %d entries (names of 12 characters) cost %d KiB of peak memory" \
        " (%d KiB against %d KiB): %.1f bytes an entry\n", n, l - e, l, e, (l - e) * 1024 / n }'
  fi
done

# A board restored from a machine whose clock was ahead: its data folder dated an hour in the
# future, so that its times can never tell a change, against the same board dated an hour in the
# past, timed interleaved in the same run. Half its directory files are missing and the data
# folder holds 20,000 entries: were such a folder listed again at every miss (the guard's and
# both passes'), each would cost a listing of the whole folder.
dated_pairs=21
dated_bases=1000
dated_entries=20000
dated_dir="$scratch/dated"
mkdir -p "$dated_dir/past"
"$board_tool" --synthetic "$dated_bases" 16000 "$dated_dir/past" --seed "$seed" \
  --verbose-share "$verbose_share" --hidden-share 0 >/dev/null
for ((base = 1; base < dated_bases; base += 2)); do
  rm "$dated_dir/past/$(printf 'data/S%07d.dir' "$base")"
done
dated_fill=$((dated_entries - $(ls "$dated_dir/past/data" | wc -l)))
(cd "$dated_dir/past/data" && seq -f 'F%07g.TXT' 1 "$dated_fill" | xargs touch)
cp -a "$dated_dir/past" "$dated_dir/ahead"
touch -d '-1 hour' "$dated_dir/past/data"
touch -d '+1 hour' "$dated_dir/ahead/data"
cd "$dated_dir"
# The board passes half its bases over: what veldir says of them on standard error goes to a file.
printf 'cd past && %q FILES.TXT 2>errors.txt | cat >/dev/null\n' "$veldir" >past.sh
printf 'cd ahead && %q FILES.TXT 2>errors.txt | cat >/dev/null\n' "$veldir" >ahead.sh
warm_up ahead.sh past.sh
dated_same=yes
cmp -s past/FILES.TXT ahead/FILES.TXT || dated_same=NO
[[ $dated_same == yes ]] || output_differs=1
time_pairs "$dated_pairs" ahead.sh past.sh
dated_ahead=$(median times.0)
dated_past=$(median times.1)
dated_ratio=$(median ratios)
echo
echo "board with its data folder dated an hour ahead against the same board dated an hour back" \
  "($dated_bases bases, $((dated_bases / 2)) directory files missing," \
  "$(ls "$dated_dir/past/data" | wc -l) entries in the data folder)"
echo "  list files identical: $dated_same; load average after the pairs: $(load_average)"
awk -v p="$dated_past" -v a="$dated_ahead" -v r="$dated_ratio" -v n="$dated_pairs" 'BEGIN {
  printf "  dated back median %8.2f ms   dated ahead median %8.2f ms   ratio %.3f (%d pairs)\n",
    p * 1e3, a * 1e3, r, n }'
if ((have_strace)); then
  mapfile -t dated_calls_past < <(cd past && count_syscalls)
  mapfile -t dated_calls_ahead < <(cd ahead && count_syscalls)
  listings() { awk '$1 == "getdents64" { print $2 } END { print 0 }' | head -n 1; }
  echo "  system calls: dated back ${dated_calls_past[0]}" \
    "($(printf '%s\n' "${dated_calls_past[@]:1}" | listings) getdents64)," \
    "dated ahead ${dated_calls_ahead[0]}" \
    "($(printf '%s\n' "${dated_calls_ahead[@]:1}" | listings) getdents64)"
fi
cd "$scratch"

# The browser's first screen of the page against the text list of the same board, at 100,000
# and 1,000,000 entries (bench/browser_first_screen.py: headless Chromium, interleaved pairs,
# the ratio in the same run), where python3 and Chromium are installed.
browser_lines=""
if command -v python3 >/dev/null && command -v chromium >/dev/null; then
  echo
  browser_lines=$(python3 "$bench_dir/browser_first_screen.py" "$build" \
    100000 1000000) || true
  echo "$browser_lines"
else
  echo
  echo "the browser's first screen: left out (python3 or chromium is not installed)"
fi

echo
echo "goals (reported, none fails the run but the board dated ahead):"
# goal TEXT VALUE BOUND [NOTE]: one line, the value printed with the format in TEXT, "met" where
# it is at most the bound, else "over the goal".
goal() {
  awk -v text="$1" -v v="$2" -v b="$3" -v note="${4:-}" 'BEGIN {
    printf "  " text " (goal: at most %s%s): %s\n", v, b, note, (v <= b ? "met" : "over the goal") }'
}
for name in medium large; do
  bound=$([[ $name == large ]] && echo 1.5 || echo 2.0)
  for state in "${states[@]}"; do
    goal "$name board, ${state_label[$state]%% (*}: veldir / floor %.2f" \
      "${median_ratio[$name,$state]}" "$bound"
  done
  if ((have_strace)); then
    for state in "${states[@]}"; do
      goal "$name board, ${state_label[$state]%% (*}: system calls per base %.2f" \
        "$(awk -v c="${calls[$name,$state]}" -v b="${bases_of[$name]}" 'BEGIN { print c / b }')" 11
    done
  fi
done
if [[ ${peak[large]} =~ ^[0-9]+$ ]]; then
  goal "large board, peak memory %d KiB" "${peak[large]}" 4096
fi
if [[ ${peak[medium]} =~ ^[0-9]+$ && ${peak[large]} =~ ^[0-9]+$ ]]; then
  goal "peak memory, large less medium: %d KiB" "$((peak[large] - peak[medium]))" 1024
fi
if [[ -n ${history_ratio:-} ]]; then
  goal "large board, --history / without ($history_kind) %.2f" "$history_ratio" 1.5
fi
if [[ -n ${kept_entry_bytes:-} ]]; then
  goal "kept folder listing: %.1f bytes an entry" "$kept_entry_bytes" 40
fi
for form in html json; do
  goal "large board --$form / text list %.2f" "${form_ratio[$form]}" 1.5
  if [[ ${form_peak[$form,medium]} =~ ^[0-9]+$ && ${form_peak[$form,large]} =~ ^[0-9]+$ ]]; then
    goal "--$form peak memory, large less medium: %d KiB" \
      "$((form_peak[$form,large] - form_peak[$form,medium]))" 1024
  fi
done
while read -r entries ratio; do
  goal "browser's first screen, the page / the text list at $entries entries %.2f" "$ratio" 1.0
done < <(sed -nE 's/^ +([0-9]+) entries:.* ratio (at most )?([0-9.]+) .*/\1 \3/p' <<<"$browser_lines")
goal "lower case board under VELDIR_DRIVE_C / exact names %.3f" "$names_ratio" 1.03
if ((have_strace)); then
  goal "lower case board system calls per base, more than exact: %.3f" \
    "$(awk -v e="${names_calls_exact[0]}" -v l="${names_calls_lower[0]}" -v b="$names_bases" \
      'BEGIN { print (l - e) / b }')" 1
fi
dated_met=$(awk -v r="$dated_ratio" 'BEGIN { print (r <= 1.5) ? 1 : 0 }')
goal "data folder dated ahead / dated back %.3f" "$dated_ratio" 1.5 "; the run fails above it"
if ((have_strace)); then
  awk -v cm="${calls[medium,present]}" -v cl="${calls[large,present]}" \
    -v bm="${bases_of[medium]}" -v bl="${bases_of[large]}" -v em="${entries_of[medium]}" \
    -v el="${entries_of[large]}" 'BEGIN {
    printf "  system calls grow %.2fx for %.2fx the bases and %.2fx the entries\n",
      cl / cm, bl / bm, el / em }'
fi
if ((output_differs)); then
  echo "bench: a list file or screen differs from what the program wrote before" >&2
  exit 1
fi
if ((!dated_met)); then
  echo "bench: the board dated ahead costs more than 1.5 times the same board dated back" >&2
  exit 1
fi
