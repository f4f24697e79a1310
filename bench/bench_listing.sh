#!/usr/bin/env bash
# The listing (plexa-batch -l) of a sheet full of labels, ASCII and non-ASCII
# (Latin, Greek, Cyrillic, CJK, combining accents), numbers between them: seconds
# of the listing alone (the run with -l minus the run with -n, best of 3) and the
# ratio non-ASCII / ASCII (the non-ASCII labels are 2.2 times as many bytes).
set -eu
cd "$(dirname "$0")/.."
batch=${PLEXA_BATCH:-build/plexa-batch}
rows=${BENCH_ROWS:-30000}
work=$(mktemp -d /tmp/plexa-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# sheet FILE TEXT: rows x 26 labels of the three alignments, a number in every fifth cell.
sheet() {
  awk -v rows="$rows" -v text="$2" 'BEGIN {
    split("label leftstring rightstring", kind, " ")
    for (r = 0; r < rows; r++)
      for (c = 0; c < 26; c++) {
        printf "%s %c%d = \"%s %d\"\n", kind[(r + c) % 3 + 1], 65 + c, r, text, r
        if ((r + c) % 5 == 0) printf "let %c%d = %d\n", 65 + c, r, r * c
      }
  }' > "$1"
}

# best FILE OPTION: the best of three runs, in seconds.
best() {
  local b=999 t
  for _ in 1 2 3; do
    /usr/bin/time -f "%e" -o "$work/time" "$batch" "$1" "$2" >/dev/null 2>"$work/err" ||
      { echo "plexa-batch failed: $(head -3 "$work/err")" >&2; exit 1; }
    t=$(cat "$work/time")
    b=$(awk -v a="$t" -v b="$b" 'BEGIN { if (a + 0 < b + 0) print a; else print b }')
  done
  echo "$b"
}

sheet "$work/ascii.plx" "Label text"
sheet "$work/utf8.plx" "$(printf '\303\211t\303\251 \316\261\316\262 \320\251 \344\270\255 e\314\201')"
printf '%-10s %8s %10s\n' labels cells listing_s
for kind in ascii utf8; do
  load=$(best "$work/$kind.plx" -n)
  list=$(best "$work/$kind.plx" -l)
  secs=$(awk -v l="$list" -v n="$load" 'BEGIN { d = l - n; if (d < 0.001) d = 0.001; printf "%.3f", d }')
  eval "secs_$kind=$secs"
  printf '%-10s %8d %10s\n' "$kind" $((rows * 26)) "$secs"
done
awk -v a="$secs_ascii" -v u="$secs_utf8" 'BEGIN { printf "ratio non-ASCII / ASCII: %.2f\n", u / a }'
