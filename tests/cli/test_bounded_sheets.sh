# Pathological but valid sheets through plexa-batch: a row of 702 spilling labels
# listed, formulas nested past the limit, files that merge themselves or each
# other, and a cell in the table's last slot.
. "$CLI_DIR/lib.sh"

# Column letters of column number $1 (A..Z, AA..ZZ), as awk code.
AWK_COLUMN='function column(c) { return c < 26 ? substr(L, c + 1, 1) : substr(L, int(c / 26), 1) substr(L, c % 26 + 1, 1) }
BEGIN { L = "ABCDEFGHIJKLMNOPQRSTUVWXYZ" }'

case_named "a listing of 702 columns whose labels all spill"
# Labels of 15 characters in the even columns, each spilling into the empty odd
# column after it. The listing ends with the last used column, ZY, so the last
# label is cut to its one column.
input=$(awk "$AWK_COLUMN"'
  BEGIN { for (c = 0; c < 702; c += 2) printf "leftstring %s0 = \"%-15.15s\"\n", column(c), "label of " column(c) }')
expect=$(awk "$AWK_COLUMN"'
  BEGIN { for (c = 0; c < 700; c += 2) printf "%-20.15s", "label of " column(c); print "label of Z" }')
run_input "$input" - -l
expect_status 0
expect_eq "$OUT" "$expect"
expect_eq "$ERR" ""

case_named "200 nested parentheses are refused, 100 accepted"
# nested CELL DEPTH VALUE: the line "let CELL = " and VALUE inside DEPTH parentheses.
nested() { awk -v cell="$1" -v depth="$2" -v value="$3" 'BEGIN {
  s = "let " cell " = "; for (i = 0; i < depth; i++) s = s "("; s = s value
  for (i = 0; i < depth; i++) s = s ")"; print s }'; }
run_input "$(nested A0 200 1)
$(nested A1 100 2)
" - -l
expect_status 1
expect_eq "$(printf '%s\n' "$ERR" | cut -c1-30)" "yacc stack overflow: let A0 = "
expect_line "      2.00" "$OUT"
expect_no_line "      1.00" "$OUT"

case_named "a file that merges itself three times is read once"
printf 'let A0 = 1\nmerge "%s/self.plx"\nmerge "%s/self.plx"\nmerge "self.plx"\nlet A1 = A1+1\n' \
  "$WORK" "$WORK" > self.plx
run self.plx
expect_status 1
expect_line "File \"$WORK/self.plx\" is already being loaded, not read again" "$ERR"
expect_line "File \"self.plx\" is already being loaded, not read again" "$ERR"
expect_eq "$(printf '%s\n' "$ERR" | grep -c 'already being loaded')" 3
expect_no_line "Files nested too deeply, \"$WORK/self.plx\" not read" "$ERR"
expect_line "let A1 = A1+1" "$OUT"

case_named "two files that merge each other are read once each"
printf 'let B0 = 1\nmerge "%s/b.plx"\n' "$WORK" > a.plx
printf 'let B1 = 2\nmerge "%s/a.plx"\n' "$WORK" > b.plx
run a.plx
expect_status 1
expect_eq "$ERR" "File \"$WORK/a.plx\" is already being loaded, not read again"
expect_line "let B0 = 1" "$OUT"
expect_line "let B1 = 2" "$OUT"

# At the last row the table is at most 64 columns wide (its slots are bounded):
# a column past them is refused, and the cell lands in the last column there is.
case_named "a cell in the last row of the table, and one past it"
run -e "let B16777215 = 7" -e "let A0 = @sum(B0:B16777215)" -e "let A1 = B16777216" \
  -e "let ZZ32767 = 5"
expect_status 1
expect_line "let B16777215 = 7" "$OUT"
expect_line "let A0 = @sum(B0:B16777215)" "$OUT"
expect_line "The table can't be any longer" "$ERR"
expect_no_line "let A1 = B16777216" "$OUT"
expect_line "The table can't be any wider" "$ERR"
expect_line "let AD32767 = 5" "$OUT"

finish
