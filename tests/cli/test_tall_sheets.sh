# Sheets of a million rows through plexa-batch: a CSV of numbers, labels and empty
# fields loads, edits, recalculates, saves and exports back; a database file of a
# million rows (numbers, a chain of formulas down a column, sums over a million
# cells) loads, recalculates and saves; rows past the table's last are refused.
. "$CLI_DIR/lib.sh"

ROWS=1000000
LAST=$((ROWS - 1))

# A CSV of ROWS rows of 10 fields: whole numbers, labels and empty fields (each
# column holds a number somewhere), exactly as the export writes them back.
awk -v rows=$ROWS 'BEGIN {
  for (r = 0; r < rows; r++) {
    line = ""
    for (c = 0; c < 10; c++) {
      k = (r * 10 + c) % 7
      f = k == 0 ? "" : k <= 4 ? (r * 31 + c * 7) % 100000 : "w" r % 1000
      line = line (c ? "," : "") f
    }
    print line
  }
}' > tall.csv

case_named "a CSV of a million rows exports back as it was"
run tall.csv -t csv -o back.csv
expect_status 0
expect_eq "$ERR" ""
cmp -s tall.csv back.csv || fail "the export differs: $(cmp tall.csv back.csv)"

case_named "a CSV of a million rows edits, recalculates and saves"
run tall.csv -e "let K$LAST = A$LAST+B$LAST" -e "let K0 = @count(A0:J$LAST)" \
  -e "let L0 = @sum(A32760:A32775)" -o tall.plx
expect_status 0
expect_file tall.plx
want_k=$(awk -F, -v last=$LAST 'NR == last + 1 { print $1 + $2 }' tall.csv)
want_count=$(awk -F, '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+$/) n++ } END { print n }' tall.csv)
want_sum=$(awk -F, 'NR >= 32761 && NR <= 32776 && $1 ~ /^[0-9]+$/ { s += $1 } END { print s }' tall.csv)
run tall.plx -e "goto A0" -t csv
expect_status 0
line0=$(printf '%s\n' "$OUT" | head -n 1)
last=$(printf '%s\n' "$OUT" | tail -n 1)
expect_eq "$(printf '%s\n' "$line0" | cut -d, -f11,12)" "$want_count,$want_sum"
expect_eq "$(printf '%s\n' "$last" | cut -d, -f11)" "$want_k"
expect_eq "$(printf '%s\n' "$OUT" | wc -l)" "$ROWS"

# A database file: column A numbers, column B a chain down the column (each cell
# the one above plus A's), C a sum over a million cells at the top.
awk -v rows=$ROWS 'BEGIN {
  print "let B0 = 1"
  for (r = 0; r < rows; r++) {
    printf "let A%d = %d\n", r, r % 10
    if (r > 0) printf "let B%d = B%d+A%d\n", r, r - 1, r
  }
  printf "let C0 = @sum(A0:A%d)\n", rows - 1
  printf "let C1 = B%d\n", rows - 1
}' > chain.plx

case_named "a database file of a million rows loads, recalculates and saves"
want_sum=$(awk -v rows=$ROWS 'BEGIN { for (r = 0; r < rows; r++) s += r % 10; print s }')
want_chain=$((want_sum + 1))
run chain.plx -o saved.plx
expect_status 0
expect_eq "$ERR" 'File "saved.plx" written.'
run saved.plx -e "let A$LAST = 100" -t csv -o values.csv
expect_status 0
# A999999 went from 9 to 100: the sum and the end of the chain follow.
expect_eq "$(head -n 1 values.csv)" "0,1,$((want_sum + 91))"
expect_eq "$(sed -n 2p values.csv)" "1,2,$((want_chain + 91))"
expect_eq "$(tail -n 1 values.csv)" "100,$((want_chain + 91)),"
expect_eq "$(grep -c '^let B' saved.plx)" "$ROWS"

case_named "rows past the table's last are refused with nothing changed"
run_input "let A1 = 5
" - -e "let A16777216 = 1" -e "copy A1:A2 A16777216:A16777217" -e "hide 16777216" \
  -e "let A2 = A1+1"
expect_status 1
expect_eq "$(printf '%s\n' "$ERR" | grep -c "The table can't be any longer")" 3
expect_eq "$(printf '%s\n' "$OUT" | grep '^let')" "$(printf 'let A1 = 5\nlet A2 = A1+1')"

finish
