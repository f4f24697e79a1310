#!/usr/bin/env bash
# Tall sheets, each program a fresh process (peak memory from /usr/bin/time):
#  - a CSV of 10^6 rows x 10 columns (numbers, labels and empty fields: 10^7
#    cells) and one of 10^7 rows x 1 column, loaded and written back as CSV by
#    plexa-batch, VisiData (vd -b -N FILE -o out.csv) and Gnumeric's ssconvert,
#    side by side; plexa-batch's load alone too, and its peak bytes per cell;
#  - database files of 10^5, 10^6 and 10^7 cells in tall shapes (flat numbers 10
#    wide, a chain of formulas down one column, ten sums over the whole column of
#    numbers beside them), loaded and recalculated, then also saved, in
#    nanoseconds per cell.
# TALL_RUNS runs of each (default 1; the median is shown), TALL_PEERS=0 leaves the
# peers out, TALL_TIMEOUT (600 s) ends a peer that takes longer.
# Targets: the 10^7-cell CSV loads in <= 1 s at <= 100 bytes per cell, >= 10x the
# faster peer; the database costs per cell stay flat from 10^5 to 10^7.
set -eu
cd "$(dirname "$0")/.."
batch=$(realpath "${PLEXA_BATCH:-build/plexa-batch}")
runs=${TALL_RUNS:-1}
peers=${TALL_PEERS:-1}
limit=${TALL_TIMEOUT:-600}
work=$(mktemp -d /tmp/plexa-tall-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# timed COMMAND...: "SECONDS KB" of the median run by time (peak resident KB of it).
timed() {
  local i
  for i in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o .time timeout "$limit" "$@" >/dev/null 2>&1 || echo "fail" >> .time
    tail -n 1 .time
  done | sort -n | awk '{ t[NR] = $0 } END { print t[int((NR + 1) / 2)] }'
}

# The CSV files.
awk 'BEGIN {
  for (r = 0; r < 1000000; r++) {
    line = ""
    for (c = 0; c < 10; c++) {
      k = (r * 10 + c) % 7
      f = k == 0 ? "" : k <= 3 ? (r * 31 + c * 7) % 100000 : k <= 5 ? sprintf("%.2f", (r + c) / 8) : "w" r % 1000
      line = line (c ? "," : "") f
    }
    print line
  }
}' > wide.csv
awk 'BEGIN { for (r = 0; r < 10000000; r++) print (r % 3 == 2 ? "w" r % 97 : r * 7 % 100003) }' > long.csv

printf '%-22s %8s %10s %9s %12s %12s %12s %s\n' file cells plexa_load B/cell plexa_csv vd_csv ssconvert faster/plexa
for f in wide long; do
  cells=10000000
  read -r load_s load_kb <<<"$(timed "$batch" "$f.csv" -n)"
  read -r csv_s csv_kb <<<"$(timed "$batch" "$f.csv" -t csv -o "$f.out.csv")"
  vd_s=- ss_s=-
  if [ "$peers" = 1 ] && command -v vd >/dev/null; then
    read -r vd_s vd_kb <<<"$(timed vd -b -N "$f.csv" -o "$f.vd.csv")"
  fi
  if [ "$peers" = 1 ] && command -v ssconvert >/dev/null; then
    read -r ss_s ss_kb <<<"$(timed ssconvert "$f.csv" "$f.ss.csv")"
  fi
  ratio=$(awk -v a="$vd_s" -v b="$ss_s" -v p="$csv_s" 'BEGIN {
    m = (a != "-" && a != "fail") ? a : ""; if (b != "-" && b != "fail" && (m == "" || b < m)) m = b
    if (m == "" || p == 0) print "-"; else printf "%.1fx", m / p }')
  per_cell=$(awk -v kb="$load_kb" -v n=$cells 'BEGIN { printf "%.1f", kb * 1024 / n }')
  printf '%-22s %8s %10s %9s %12s %12s %12s %s\n' "$f.csv" $cells "$load_s" "$per_cell" "$csv_s" "$vd_s" "$ss_s" "$ratio"
done

# The database files: SHAPE CELLS > FILE
sheet() {
  awk -v shape="$1" -v n="$2" 'BEGIN {
    if (shape == "flat") { for (i = 0; i < n; i++) printf "let %c%d = %d\n", 65 + i % 10, int(i / 10), i % 1000 }
    else if (shape == "chain") { print "let A0 = 1"; for (i = 1; i < n; i++) printf "let A%d = A%d+1\n", i, i - 1 }
    else { rows = n - 10; for (i = 0; i < rows; i++) printf "let A%d = %d\n", i, i % 1000
           for (i = 0; i < 10; i++) printf "let C%d = @sum(A0:A%d)\n", i, rows - 1 }
  }'
}
echo
printf '%-8s %10s %14s %14s %12s\n' sheet cells load_ns/cell save_ns/cell peak_B/cell
for shape in flat chain sums; do
  for n in 100000 1000000 10000000; do
    sheet $shape $n > s.plx
    read -r load_s load_kb <<<"$(timed "$batch" s.plx -n)"
    # A fresh target each time: replacing an earlier one makes a backup and waits for the disk.
    read -r save_s save_kb <<<"$(timed sh -c 'rm -f saved.plx "#saved.plx~"; exec "$0" s.plx -o saved.plx' "$batch")"
    awk -v s=$shape -v n=$n -v l="$load_s" -v w="$save_s" -v kb="$save_kb" 'BEGIN {
      printf "%-8s %10d %14.1f %14.1f %12.1f\n", s, n, l * 1e9 / n, w * 1e9 / n, kb * 1024 / n }'
  done
done
