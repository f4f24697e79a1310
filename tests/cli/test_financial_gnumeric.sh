# @pv, @fv and @pmt against Gnumeric's PV, FV and PMT (payments at the end of each
# period, signs turned the language's way) for rates from 1e-15 to 1 and a rate
# that is 0 but for rounding: the same value to 1e-12 relative.
. "$CLI_DIR/lib.sh"
command -v ssconvert >/dev/null 2>&1 || { echo "ssconvert not installed" >&2; exit 77; }

case_named "the financial functions agree with Gnumeric's"
: > plexa.plx
: > gnumeric.csv
row=0
for rate in 1e-15 1e-12 1e-9 1e-6 0.0001 0.01 0.05 0.1 0.5 1 1.1-1-0.1; do
  for periods in 1 12 360; do
    printf 'let A%d = @pv(100,%s,%d)\nlet B%d = @fv(100,%s,%d)\nlet C%d = @pmt(1200,%s,%d)\n' \
      $row "$rate" $periods $row "$rate" $periods $row "$rate" $periods >> plexa.plx
    printf '"=PV(%s,%d,-100)","=FV(%s,%d,-100)","=PMT(%s,%d,-1200)"\n' \
      "$rate" $periods "$rate" $periods "$rate" $periods >> gnumeric.csv
    row=$((row + 1))
  done
done
run plexa.plx -t csv -o ours.csv
expect_status 0
ssconvert --recalc gnumeric.csv theirs.csv >/dev/null 2>&1 || fail "ssconvert could not compute"
different=$(paste -d, ours.csv theirs.csv | awk -F, '
  { for (i = 1; i <= 3; i++) {
      a = $i + 0; b = $(i + 3) + 0; d = a - b; if (d < 0) d = -d
      m = a < 0 ? -a : a; if (m < 1) m = 1
      if ($i == "" || d > 1e-12 * m) print "row " NR - 1 " column " i ": " $i " against " $(i + 3)
    } }')
expect_eq "$different" ""
expect_eq "$(wc -l < ours.csv | tr -d ' ')" "$row"
finish
