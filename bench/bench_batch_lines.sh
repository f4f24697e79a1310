#!/usr/bin/env bash
# plexa-batch with 10^4 -e lines on the chain sheet of 10^5 formulas, recalculating
# after every line against the same run with automatic recalculation off (which
# recalculates once at the end). The lines enter numbers into the last two rows
# (whose chain runs on to the end of the sheet) and move the cursor in turn.
# Target: the ratio at most 3.
set -eu
cd "$(dirname "$0")/.."
batch=${PLEXA_BATCH:-build/plexa-batch}
work=$(mktemp -d /tmp/plexa-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
bash bench/make_sheets chain 100000 "$work/chain.zarn"
args=()
for i in $(seq 0 4999); do
  col=$(( i % 26 ))
  args+=(-e "let $(printf "\\x$(printf %x $((65 + col)))")$(( 998 + i % 2 )) = $i" -e "goto A$(( i % 1000 ))")
done
# seconds of one run
run() {
  local start end
  start=$(date +%s.%N)
  "$batch" -n "$@" 2>/dev/null || true
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}
off=$(run -e "set !autocalc" "$work/chain.zarn" "${args[@]}")
on=$(run "$work/chain.zarn" "${args[@]}")
awk -v on="$on" -v off="$off" 'BEGIN { printf "10^4 lines, 10^5 formulas: autocalc %.3f s, off %.3f s, ratio %.2f\n", on, off, on / off }'
