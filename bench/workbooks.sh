#!/usr/bin/env bash
# Workbooks read and written: the flat sheet (numbers) and the sums sheet
# (formulas) of bench/make_sheets at 10^5 and 10^6 cells (WORKBOOK_SIZES), written
# by plexa-batch as .xlsx and .ods, then each file converted by plexa-batch and
# by Gnumeric's ssconvert alike: .xlsx and .ods to a table of values (reading:
# ssconvert writes CSV, plexa-batch its plain table, -t none, as its CSV writer
# spends its time finding number texts the language reads back), .xlsx to .ods
# and .ods to .xlsx (reading and writing). Each conversion runs PEER_RUNS times
# (default 3) and the median wall-clock seconds are printed with the ratio; the
# values of the two tables (rounded to 2 decimals) are compared. The first
# column is plexa-batch writing the workbook from its own database file.
# Target: plexa-batch at least 5x faster than ssconvert.
#
# ssconvert is for this benchmark only: apt-get install gnumeric
set -eu
cd "$(dirname "$0")/.."
batch=${PLEXA_BATCH:-build/plexa-batch}
sizes=${WORKBOOK_SIZES:-"100000 1000000"}
runs=${PEER_RUNS:-3}
work=$(mktemp -d /tmp/plexa-workbooks-XXXXXX)
trap 'rm -rf "$work"' EXIT

. bench/timing.sh
ours_convert() { "$batch" "$1" -t "$2" -o "$3"; }
csv_values() { tr ',' '\n' < "$1" | awk 'NF { printf "%.2f\n", $1 }'; }
our_values() { tr ':' '\n' < "$1" | awk 'NF { printf "%.2f\n", $1 }'; }

have_ssconvert=0; command -v ssconvert >/dev/null 2>&1 && have_ssconvert=1
[ $have_ssconvert = 1 ] || echo "ssconvert (Gnumeric) is not installed here: its column is left empty"

printf '%-5s %8s %-10s %9s %9s %11s %7s %s\n' sheet cells conversion write_s plexa_s ssconvert_s ratio agree
for n in $sizes; do
for kind in flat sums; do
  sheet="$work/$kind.zarn"
  bash bench/make_sheets "$kind" "$n" "$sheet"
  for ext in xlsx ods; do
    write=$(median ours_convert "$sheet" "$ext" "$work/$kind.$ext")
    for to in csv $( [ $ext = xlsx ] && echo ods || echo xlsx ); do
      style=$to; [ $to = csv ] && style=none
      ours=$(median ours_convert "$work/$kind.$ext" "$style" "$work/ours.$to")
      gn="-" ratio="-" agree="-"
      if [ $have_ssconvert = 1 ]; then
        gn=$(median ssconvert "$work/$kind.$ext" "$work/gn.$to")
        ratio=$(awk -v g="$gn" -v o="$ours" 'BEGIN { printf "%.1fx", g / o }')
        if [ $to = csv ]; then
          csv_values "$work/gn.csv" > "$work/gn.txt"
          our_values "$work/ours.csv" | cmp -s - "$work/gn.txt" && agree=yes || agree=no
        fi
      fi
      printf '%-5s %8d %-10s %9s %9s %11s %7s %s\n' "$kind" "$n" "$ext>$to" "$write" "$ours" "$gn" "$ratio" "$agree"
    done
  done
done
done
