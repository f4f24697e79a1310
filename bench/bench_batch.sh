#!/usr/bin/env bash
# plexa-batch end to end (load, recalculate, write the database) on the flat, chain
# and sums sheets of 10^5 and 10^6 lines: lines per second and peak memory.
# Targets: >= 1,000,000 lines/s at 10^6; <= 200 bytes per cell beyond the table.
set -eu
cd "$(dirname "$0")/.."
batch=${PLEXA_BATCH:-build/plexa-batch}
sizes=${BENCH_SIZES:-"100000 1000000"}
work=$(mktemp -d /tmp/plexa-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# run FILE: seconds and peak kilobytes of one run, written as "SECONDS KB".
run() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/mem" "$batch" "$@" >/dev/null 2>"$work/err" || {
    echo "plexa-batch failed on $*: $(head -3 "$work/err")" >&2
  }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v kb="$(cat "$work/mem")" 'BEGIN { printf "%.4f %d\n", e - s, kb }'
}

read -r _ base_kb < <(run -e "")
printf '%-6s %8s %9s %12s %9s %10s\n' sheet lines seconds lines/s peak_MB bytes/cell
for n in $sizes; do
  for kind in flat chain sums; do
    sheet="$work/$kind-$n.zarn"
    bash bench/make_sheets "$kind" "$n" "$sheet"
    read -r secs kb < <(run "$sheet")
    cols=100
    [ "$n" -gt 100000 ] && cols=500
    # the table itself: one pointer per slot of the allocated grid
    table_bytes=$(( (n / cols + 30) * (cols + 30) * 8 ))
    per_cell=$(( ((kb - base_kb) * 1024 - table_bytes) / n ))
    awk -v k="$kind" -v n="$n" -v s="$secs" -v kb="$kb" -v pc="$per_cell" \
      'BEGIN { printf "%-6s %8d %9.3f %12.0f %9.1f %10d\n", k, n, s, n / s, kb / 1024, pc }'
  done
done
