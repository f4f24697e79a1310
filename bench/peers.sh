#!/usr/bin/env bash
# The flat, chain and sums sheets of 10^5 and 10^6 cells (PEER_SIZES) through
# plexa-batch and, when they are installed, through Gnumeric's ssconvert --recalc
# and headless LibreOffice: each loads the sheet, recalculates it and writes its
# values (plexa-batch -t none, the others CSV); the values are checked to agree and
# the times printed side by side with the ratio to the faster of the two. Each
# program runs PEER_RUNS times (default 3) and its median time is printed: on a
# shared machine one run of a tenth of a second says more about the others' work.
# Targets: plexa-batch at least 20x faster than the faster peer at 10^5, 10x at 10^6.
#
# The peers are for this benchmark only (scripts/install-deps does not install
# them): on Debian, as root, apt-get install gnumeric libreoffice-calc-nogui
set -eu
cd "$(dirname "$0")/.."
batch=${PLEXA_BATCH:-build/plexa-batch}
sizes=${PEER_SIZES:-${PEER_CELLS:-"100000 1000000"}}
runs=${PEER_RUNS:-3}
work=$(mktemp -d /tmp/plexa-peers-XXXXXX)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
elapsed() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f", e - s }'; }

# median COMMAND...: runs it $runs times (output as the command directs it) and
# prints the median of the wall-clock seconds.
median() {
  local i s e
  for i in $(seq "$runs"); do
    s=$(now); "$@" >/dev/null 2>&1 || true; e=$(now)
    elapsed "$s" "$e"; echo
  done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}
ours_run() { "$batch" -t none "$1" > "$2"; }

# The sheet as CSV for the other programs: formulas in their notation (rows from 1,
# SUM for @sum), each cell at its place.
to_csv() {
  awk '
  function col(s,   i, v) { v = 0; for (i = 1; i <= length(s); i++) v = v * 26 + index("ABCDEFGHIJKLMNOPQRSTUVWXYZ", substr(s, i, 1)); return v - 1 }
  function shift(f,   out, m, pre) {
    out = ""
    while (match(f, /[A-Z]+[0-9]+/)) {
      m = substr(f, RSTART, RLENGTH); pre = substr(f, 1, RSTART - 1); f = substr(f, RSTART + RLENGTH)
      match(m, /[0-9]+/)
      out = out pre substr(m, 1, RSTART - 1) (substr(m, RSTART) + 1)
    }
    return out f
  }
  /^let / {
    split($2, p, /[0-9]+/); c = col(p[1]); r = substr($2, length(p[1]) + 1) + 0
    v = substr($0, index($0, "= ") + 2)
    if (v !~ /^[0-9.]+$/) { gsub(/@sum/, "SUM", v); v = "=" shift(v) }
    cell[r, c] = v; if (r > maxr) maxr = r; if (c > maxc) maxc = c
  }
  END {
    for (r = 0; r <= maxr; r++) {
      line = ""
      for (c = 0; c <= maxc; c++) line = line (c ? "," : "") cell[r, c]
      print line
    }
  }' "$1"
}

# Values of a CSV file, one per line in row order, rounded to 2 decimals.
csv_values() { tr ',' '\n' < "$1" | awk 'NF { printf "%.2f\n", $1 }'; }
our_values() { tr ':' '\n' < "$1" | awk 'NF { printf "%.2f\n", $1 }'; }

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

printf '%-6s %8s %9s %11s %10s %8s %s\n' sheet cells plexa_s ssconvert_s soffice_s ratio agree
for n in $sizes; do
for kind in flat chain sums; do
  sheet="$work/$kind.zarn"
  bash bench/make_sheets "$kind" "$n" "$sheet"
  ours=$(median ours_run "$sheet" "$work/ours.cln")
  gn="-" lo="-" agree="-" best=""
  if [ $have_ssconvert = 1 ] || [ $have_soffice = 1 ]; then
    to_csv "$sheet" > "$work/$kind.csv"
    our_values "$work/ours.cln" > "$work/ours.txt"
    agree=yes
  fi
  if [ $have_ssconvert = 1 ]; then
    gn=$(median ssconvert --recalc "$work/$kind.csv" "$work/gn.csv"); best=$gn
    csv_values "$work/gn.csv" | cmp -s - "$work/ours.txt" || agree="no(ssconvert)"
  fi
  if [ $have_soffice = 1 ]; then
    mkdir -p "$work/lo"
    lo=$(median soffice --headless --convert-to csv --outdir "$work/lo" "$work/$kind.csv")
    if [ -z "$best" ] || awk -v a="$lo" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$lo; fi
    if ! csv_values "$work/lo/$kind.csv" | cmp -s - "$work/ours.txt"; then
      [ "$agree" = yes ] && agree="no(soffice)" || agree="$agree no(soffice)"
    fi
  fi
  ratio="-"
  [ -n "$best" ] && ratio=$(awk -v b="$best" -v o="$ours" 'BEGIN { printf "%.1fx", b / o }')
  printf '%-6s %8d %9s %11s %10s %8s %s\n' "$kind" "$n" "$ours" "$gn" "$lo" "$ratio" "$agree"
done
done
