#!/usr/bin/env bash
# Range names at scale: a sheet of N "define" lines (default 10^6), each naming
# one cell of a 500-column block, every tenth a range, and a number in every named
# cell (whose saved line prints the cell's name), through plexa-batch: the load
# alone (-n) and the load with the save (-o), the best of three runs each; the
# save is the difference. Targets: load <= 1 s, save <= 1 s.
set -eu
cd "$(dirname "$0")/.."
batch=${PLEXA_BATCH:-build/plexa-batch}
n=${NAME_COUNT:-1000000}
work=$(mktemp -d /tmp/plexa-names-XXXXXX)
trap 'rm -rf "$work"' EXIT

awk -v n="$n" '
function colname(c) { return c < 26 ? sprintf("%c", 65 + c) : sprintf("%c%c", 64 + int(c / 26), 65 + c % 26) }
BEGIN {
  for (i = 0; i < n; i++) {
    r = int(i / 500); c = i % 500
    if (i % 10 == 9) printf "define \"nam%d\" %s%d:%s%d\n", i, colname(c), r, colname(c), r + 1
    else printf "define \"nam%d\" %s%d\n", i, colname(c), r
    printf "let %s%d = %d\n", colname(c), r, i
  }
}' > "$work/names.zarn"

now() { date +%s.%N; }
# best SECONDS-SO-FAR COMMAND...: the shorter of the time so far and one run's
best() {
  local so_far=$1 s e
  shift
  s=$(now); "$@" 2>/dev/null; e=$(now)
  awk -v s="$s" -v e="$e" -v b="$so_far" 'BEGIN { t = e - s; printf "%.3f", t < b ? t : b }'
}
load=999 both=999
for run in 1 2 3; do
  load=$(best "$load" "$batch" -n "$work/names.zarn")
  both=$(best "$both" "$batch" "$work/names.zarn" -o "$work/saved.zarn")
done
saved=$(grep -c '^define' "$work/saved.zarn")
printf '%-8s %8s %8s %8s %s\n' names load_s save_s defines_saved
awk -v n="$n" -v l="$load" -v b="$both" -v d="$saved" 'BEGIN { printf "%-8d %8.3f %8.3f %8d\n", n, l, b - l, d }'
