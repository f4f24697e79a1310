# plexa-batch with the row, column, range and goto statements given as -e lines:
# the database text that results, and the messages of refused commands.
. "$CLI_DIR/lib.sh"

case_named "fill, copy with relative references, value and erase"
run -e "fill A0:A3 1 1" -e "let B0 = A0*2" -e "copy B1:B3 B0" -e "value B3" -e "erase A3"
expect_status 0
expect_line "let B1 = A1*2" "$OUT"
expect_line "let B2 = A2*2" "$OUT"
expect_line "let B3 = 8" "$OUT"
expect_no_line "let A3 = 4" "$OUT"
expect_line "let A2 = 3" "$OUT"

case_named "copy of a range onto itself keeps it"
run -e "let A0 = 4" -e "copy A0:A2 A0"
expect_status 0
expect_line "let A0 = 4" "$OUT"
expect_line "let A2 = 4" "$OUT"

case_named "format, hide and show are saved"
run -e "let E9 = 1" -e "format C 12 3 0" -e "hide D" -e "hide 3" -e "hide 4" -e "show 4:4"
expect_status 0
expect_line "format C 12 3 0" "$OUT"
expect_line "hide D" "$OUT"
expect_line "hide 3" "$OUT"
expect_no_line "hide 4" "$OUT"

case_named "too wide a format is cut to the window and says so"
run -e "format A 200 2 0"
expect_status 0
expect_line "format A 74 2 0" "$OUT"
expect_line "Format too large - Maximum = 74: width 74 applied" "$ERR"

case_named "lock and fmt are saved; fill passes over the lock"
run -e "lock A1" -e "fill A0:A2 1 1" -e 'fmt A2 "0.0"'
expect_status 0
expect_line "lock A1" "$OUT"
expect_line "let A0 = 1" "$OUT"
expect_line "let A2 = 2" "$OUT"
expect_line 'fmt A2 "0.0"' "$OUT"

case_named "fmt without a range, with none highlighted, says so and changes nothing"
run -e "let A0 = 1" -e 'fmt "0.0"'
expect_status 1
expect_no_line 'fmt A0 "0.0"' "$OUT"
expect_line 'no range given and none highlighted: fmt "0.0"<=' "$ERR"

case_named "goto moves the saved cursor; a failed search says so"
run -e "let C4 = 5" -e "goto 5" -e 'goto "none"'
expect_status 0
expect_line "goto C4" "$OUT"
expect_line "String not found" "$ERR"

case_named "a refused growth of the table or a copy past its edge is exit status 1"
run -e "let A0 = 1" -e "copy ZZ0:ZZ0 A0:B0"
expect_status 1
expect_line "The table can't be any wider" "$ERR"
run -e "let A0 = 1" -e "let A16777216 = 2"
expect_status 1
expect_line "The table can't be any longer" "$ERR"
run -e "let A0 = 1" -e "copy A1:A1 A0:A0"
expect_status 0

finish
