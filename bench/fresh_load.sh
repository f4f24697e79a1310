#!/usr/bin/env bash
# A database load timed as a user meets it: each run a fresh plexa-batch process
# that loads a sheet, recalculates it and writes nothing (-n), timed whole from
# outside (wall clock, peak resident memory by /usr/bin/time), with a pause
# before each run. The pause matters on a virtual machine: a few seconds after a
# process ends, the kernel hands its free memory back to the host, and the next
# process pays the host's fault on every page it touches first; runs back to back
# reuse warm memory and flatter the load (FRESH_PAUSE=0 measures them that way).
#
# The sheets are the flat, chain and sums sheets of the shared generator (gen.py
# KIND N BASE) at FRESH_SIZES (default 10^5 and 10^6). FRESH_RUNS runs (default 5)
# give the median, minimum and maximum; FRESH_OUTPUT=csv writes the values as CSV
# to /dev/null instead of nothing, so that the export is in the figure too.
# FRESH_BASE names a second plexa-batch run in turn with the first (A B A B ...),
# with the median of the ratios (this one / the second) pair by pair.
# Targets: flat 10^6 <= 60 ns a line, chain 10^6 <= 80 ns a line.
set -eu
cd "$(dirname "$0")/.."
batch=$(realpath "${PLEXA_BATCH:-build/plexa-batch}")
base=${FRESH_BASE:+$(realpath "$FRESH_BASE")}
gen=${PEER_GEN:-../shared/bench-sheets/gen.py}
sizes=${FRESH_SIZES:-"100000 1000000"}
kinds=${FRESH_KINDS:-"flat chain sums"}
runs=${FRESH_RUNS:-5}
pause=${FRESH_PAUSE:-3}
output=${FRESH_OUTPUT:-none}
work=$(mktemp -d /tmp/plexa-fresh-XXXXXX)
trap 'rm -rf "$work"' EXIT
. bench/timing.sh

# one PROGRAM SHEET: "SECONDS KB" of one run after the pause (the wall clock read
# around the run, the peak resident memory from /usr/bin/time).
one() {
  local s e
  sleep "$pause"
  s=$(now)
  if [ "$output" = csv ]; then
    /usr/bin/time -f "%M" -o "$work/time" "$1" -t csv "$2" >/dev/null 2>&1 || echo "fail" >>"$work/time"
  else
    /usr/bin/time -f "%M" -o "$work/time" "$1" -n "$2" >/dev/null 2>&1 || echo "fail" >>"$work/time"
  fi
  e=$(now)
  echo "$(elapsed "$s" "$e") $(tail -n 1 "$work/time")"
}

# stats FILE COLUMN: "median min max" of the column.
stats() {
  sort -g -k"$2,$2" "$1" | awk -v c="$2" '{ t[NR] = $c } END { print t[int((NR + 1) / 2)], t[1], t[NR] }'
}

printf '%-6s %8s %9s %17s %8s %7s' sheet lines median_s "(min-max)" ns/line B/cell
[ -n "$base" ] && printf ' %9s %7s' base_s ratio
echo
for n in $sizes; do
  for kind in $kinds; do
    sheet="$work/$kind.zarn"
    if ! python3 "$gen" "$kind" "$n" "$work/$kind"; then
      printf '%-6s %8s  the generator failed (out of memory?): not measured\n' "$kind" "$n"
      continue
    fi
    lines=$(grep -c '^let ' "$sheet")
    : >"$work/ours" && : >"$work/base"
    for i in $(seq "$runs"); do
      one "$batch" "$sheet" >>"$work/ours"
      [ -n "$base" ] && one "$base" "$sheet" >>"$work/base"
    done
    read -r med lo hi < <(stats "$work/ours" 1)
    read -r kb _ _ < <(stats "$work/ours" 2)
    printf '%-6s %8d %9s %17s %8.0f %7.0f' "$kind" "$lines" "$med" "($lo-$hi)" \
      "$(awk -v t="$med" -v n="$lines" 'BEGIN { print t * 1e9 / n }')" \
      "$(awk -v k="$kb" -v n="$lines" 'BEGIN { print k * 1024 / n }')"
    if [ -n "$base" ]; then
      read -r bmed _ _ < <(stats "$work/base" 1)
      ratio=$(paste -d' ' "$work/ours" "$work/base" | awk '{ print $1 / $3 }' | sort -g |
        awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
      printf ' %9s %7.2f' "$bmed" "$ratio"
    fi
    echo
  done
done
