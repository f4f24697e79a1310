#!/usr/bin/env bash
# The flat, chain and sums sheets of the shared generator (gen.py KIND N BASE: the
# sheet as database text for plexa-batch, as CSV with formulas for the peers, and
# the expected value of every formula cell) at PEER_SIZES (default 10^5 and 10^6),
# each program a fresh process as a user runs it: plexa-batch loads, recalculates
# and writes the values as CSV; Gnumeric's ssconvert --recalc and headless
# LibreOffice convert the CSV. Every output is checked against the expected values
# (a program whose values differ is marked), the median wall-clock seconds of
# PEER_RUNS runs (default 3) are printed side by side with the ratio to the faster
# peer, and plexa-batch's peak memory per cell (maximum resident set size / cells).
# Each plexa-batch run waits PEER_PAUSE seconds first (default 3: a user's run meets
# memory the kernel has handed back, see bench/fresh_load.sh). A peer run that
# takes longer than PEER_TIMEOUT seconds (default 900) is ended and shown as
# "timeout"; one that fails as "failed" (a sheet it cannot load).
# Targets: 30x the faster peer at 10^5, 20x at 10^6 and, at 10^7, linear and 20x
# LibreOffice; <= 80 bytes per cell at 10^6.
#
# The peers come with scripts/install-deps (gnumeric, libreoffice-calc-nogui).
set -eu
cd "$(dirname "$0")/.."
batch=${PLEXA_BATCH:-build/plexa-batch}
gen=${PEER_GEN:-../shared/bench-sheets/gen.py}  # the shared sheets, beside the checkout
sizes=${PEER_SIZES:-"100000 1000000"}
kinds=${PEER_KINDS:-"flat chain sums"}
runs=${PEER_RUNS:-3}
pause=${PEER_PAUSE:-3}
limit=${PEER_TIMEOUT:-900}
work=$(mktemp -d /tmp/plexa-peers-XXXXXX)
trap 'rm -rf "$work"' EXIT

. bench/timing.sh

ours_run() { sleep "$pause"; s=$(now); "$batch" -t csv "$1" > "$2"; e=$(now); elapsed "$s" "$e" >"$work/ours.time"; }

# ours_median SHEET OUT: the median of $runs runs of ours_run, each timed without
# its pause.
ours_median() {
  local i
  for i in $(seq "$runs"); do
    ours_run "$1" "$2" 2>/dev/null || true
    cat "$work/ours.time"; echo
  done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# peer_median COMMAND...: the median seconds of $runs runs under the time bound, or
# "timeout" (a run past it) or "failed" (a run whose exit status was not 0).
peer_median() {
  local i s e st
  for i in $(seq "$runs"); do
    s=$(now); st=0; timeout "$limit" "$@" >/dev/null 2>&1 || st=$?; e=$(now)
    if [ $st = 124 ]; then echo timeout; return; fi
    if [ $st != 0 ]; then echo failed; return; fi
    elapsed "$s" "$e"; echo
  done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# is_time TEXT: whether TEXT is a measured time (not "timeout" or "failed").
is_time() { case "$1" in timeout|failed|-) return 1 ;; *) return 0 ;; esac; }

# check CSV EXPECT: "yes" when every formula cell of EXPECT ("row col value", rows
# from 0 = the CSV's first line) holds its value in the CSV (relative 1e-9).
check() {
  python3 - "$1" "$2" <<'EOF'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='')))
bad = 0
for line in open(sys.argv[2]):
    r, c, v = line.split()
    r, c, v = int(r), int(c), float(v)
    try:
        got = float(rows[r][c])
    except (IndexError, ValueError):
        bad += 1
        continue
    if abs(got - v) > 1e-9 * max(1.0, abs(v)):
        bad += 1
print("yes" if bad == 0 else "no(%d)" % bad)
EOF
}

# cells BASE: the number of non-empty cells of the sheet (its let lines).
cells() { grep -c '^let ' "$1.zarn"; }

have_ssconvert=0; command -v ssconvert >/dev/null 2>&1 && have_ssconvert=1
have_soffice=0; command -v soffice >/dev/null 2>&1 && have_soffice=1
[ $have_ssconvert = 1 ] || echo "ssconvert (Gnumeric) is not installed here: its column is left empty"
[ $have_soffice = 1 ] || echo "soffice (LibreOffice) is not installed here: its column is left empty"

# LibreOffice's first start builds its profile: not part of any measurement.
if [ $have_soffice = 1 ]; then
  mkdir -p "$work/warm"
  echo 1 > "$work/warm/warm.csv"
  soffice --headless --convert-to csv --outdir "$work/warm/out" "$work/warm/warm.csv" >/dev/null 2>&1 || true
fi

printf '%-6s %8s %9s %7s %6s %11s %10s %8s  %s\n' sheet cells plexa_s ns/cell B/cell ssconvert_s soffice_s ratio \
  "agree (plexa ssconvert soffice)"
for n in $sizes; do
for kind in $kinds; do
  base="$work/$kind"
  if ! python3 "$gen" "$kind" "$n" "$base"; then  # the sums at 10^7 want more than 24 GiB
    printf '%-6s %8s  the generator failed (out of memory?): not measured\n' "$kind" "$n"
    continue
  fi
  ncells=$(cells "$base")
  ours=$(ours_median "$base.zarn" "$work/ours.csv")
  ours_agree=$(check "$work/ours.csv" "$base.expect")
  peak_kb=$(/usr/bin/time -f %M "$batch" -t none "$base.zarn" 2>&1 >/dev/null | tail -1)
  per_cell=$(awk -v k="$peak_kb" -v c="$ncells" 'BEGIN { printf "%.0f", k * 1024 / c }')
  gn="-" lo="-" gn_agree="-" lo_agree="-" best=""
  if [ $have_ssconvert = 1 ]; then
    rm -f "$work/gn.csv"
    gn=$(peer_median ssconvert --recalc "$base.csv" "$work/gn.csv")
    if is_time "$gn"; then best=$gn; gn_agree=$(check "$work/gn.csv" "$base.expect"); fi
  fi
  if [ $have_soffice = 1 ]; then
    mkdir -p "$work/lo" && rm -f "$work/lo/$kind.csv"
    lo=$(peer_median soffice --headless --convert-to csv --outdir "$work/lo" "$base.csv")
    if is_time "$lo" && [ -s "$work/lo/$kind.csv" ]; then
      if [ -z "$best" ] || awk -v a="$lo" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$lo; fi
      lo_agree=$(check "$work/lo/$kind.csv" "$base.expect")
    elif is_time "$lo"; then
      lo=failed
    fi
  fi
  ratio="-"
  [ -n "$best" ] && ratio=$(awk -v b="$best" -v o="$ours" 'BEGIN { printf "%.1fx", b / o }')
  ns=$(awk -v o="$ours" -v c="$ncells" 'BEGIN { printf "%.0f", o * 1e9 / c }')
  printf '%-6s %8d %9s %7s %6s %11s %10s %8s  %s %s %s\n' "$kind" "$ncells" "$ours" "$ns" "$per_cell" "$gn" \
    "$lo" "$ratio" "$ours_agree" "$gn_agree" "$lo_agree"
done
done
