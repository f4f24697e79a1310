#!/bin/sh
# Sort of ROWS rows x 3 columns by column A, numbers, labels and mixed: plexa-batch
# in fresh processes loading the CSV file and writing it again, with and without
# the "sort" line (the sort alone is bench_sort's), beside headless LibreOffice
# driven through UNO (bench/sort_peer_lo.py, the office already running): its sort
# timed inside the office, and the script's whole load, sort and store. Medians of
# PEER_RUNS runs, in seconds. The sorted first columns are compared.
# Gnumeric's ssconvert has no sort it could be asked for, so it is not run.
# Usage: bench/bench_sort_peers.sh [BUILD_DIR]   (ROWS="10000 32000", PEER_RUNS=3)
set -eu
build=${1:-build}
batch=$build/plexa-batch
here=$(cd "$(dirname "$0")" && pwd)
rows_list=${ROWS:-"10000 32000"}
runs=${PEER_RUNS:-3}
work=$(mktemp -d /tmp/plexa-sort-peers.XXXXXX)
office_pid=
cleanup() {
  [ -n "$office_pid" ] && kill "$office_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

now() { date +%s.%N; }

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Seconds of one run of the command.
timed() {
  start=$(now)
  "$@" > /dev/null 2>&1
  end=$(now)
  echo "$end - $start" | bc
}

have_office=0
if command -v soffice > /dev/null && /usr/bin/python3 -c 'import uno' 2> /dev/null; then
  have_office=1
  soffice --headless --invisible --norestore "-env:UserInstallation=file://$work/profile" \
    "--accept=pipe,name=plexa_sort_$$;urp;" > /dev/null 2>&1 &
  office_pid=$!
  # The first connection waits for the office to start: not part of any figure.
  python3 "$here/sort_peer_sheet.py" 10 numbers "$work/warm.csv"
  /usr/bin/python3 "$here/sort_peer_lo.py" "plexa_sort_$$" "$work/warm.csv" "$work/warm-out.csv" 10 \
    > /dev/null
fi

printf '| sheet | rows | plexa-batch without sort | plexa-batch with sort | LibreOffice sort | LibreOffice load, sort, store | agree |\n'
printf '|---|---:|---:|---:|---:|---:|---|\n'
for rows in $rows_list; do
  for kind in numbers labels mixed; do
    in=$work/$kind-$rows.csv
    python3 "$here/sort_peer_sheet.py" "$rows" "$kind" "$in"
    last=$((rows - 1))
    total=$(for i in $(seq "$runs"); do
      timed "$batch" "$in" -e "sort A0:C$last \"A\"" -t csv -o "$work/plexa.csv"; done | median)
    plain=$(for i in $(seq "$runs"); do timed "$batch" "$in" -t csv -o "$work/plain.csv"; done | median)
    lo_sort=- lo_total=- agree="LibreOffice not run"
    if [ "$have_office" = 1 ]; then
      : > "$work/lo-times"
      for i in $(seq "$runs"); do
        start=$(now)
        /usr/bin/python3 "$here/sort_peer_lo.py" "plexa_sort_$$" "$in" "$work/lo.csv" "$rows" \
          | awk '{ print $2 }' >> "$work/lo-times"
        end=$(now)
        echo "$end - $start" | bc >> "$work/lo-totals"
      done
      lo_sort=$(median < "$work/lo-times")
      lo_total=$(median < "$work/lo-totals")
      rm -f "$work/lo-totals"
      # LibreOffice quotes every text field.
      cut -d, -f1 "$work/lo.csv" | tr -d '"' > "$work/lo-a"
      if cut -d, -f1 "$work/plexa.csv" | cmp -s - "$work/lo-a"; then
        agree=yes
      else
        agree=no
      fi
    fi
    if [ "$have_office" = 1 ]; then
      lo_sort=$(printf '%.3f' "$lo_sort")
      lo_total=$(printf '%.3f' "$lo_total")
    fi
    printf '| %s | %s | %.3f | %.3f | %s | %s | %s |\n' "$kind" "$rows" "$plain" "$total" \
      "$lo_sort" "$lo_total" "$agree"
  done
done
