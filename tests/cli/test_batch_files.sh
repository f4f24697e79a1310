# plexa-batch with files: standard input, -e lines, -o with its backup, the
# current file name, unreadable files, rejected lines, refused statements and
# external functions from files, listings and tables.
. "$CLI_DIR/lib.sh"

case_named "standard input to database text"
run_input 'let A0 = 6
let A1 = A0*7
' -
expect_status 0
expect_line "let A0 = 6" "$OUT"
expect_line "let A1 = A0*7" "$OUT"
expect_line "goto A0" "$OUT"
expect_eq "$ERR" ""

case_named "-e lines run in order with the recalculation after each"
run -e "let A0 = 2" -e "let A1 = A0*3" -t none
expect_status 0
expect_line "      6.00" "$OUT"

case_named "files merged in order"
printf 'let A0 = 1\n' > one.zarn
printf 'let B0 = 2\n' > two.zarn
run one.zarn two.zarn
expect_status 0
expect_line "let A0 = 1" "$OUT"
expect_line "let B0 = 2" "$OUT"

case_named "-o saves with a backup and says so"
printf 'let A0 = 1\n' > data.zarn
run data.zarn -e "let A1 = 5" -o data.zarn
expect_status 0
expect_line 'File "data.zarn" written.' "$ERR"
expect_file "#data.zarn~"
expect_line "let A1 = 5" "$(cat data.zarn)"
expect_eq "$(cat '#data.zarn~')" "let A0 = 1"

case_named "the first file is the current file"
printf 'let A0 = 1\n' > cur.zarn
run cur.zarn -e "let A1 = 2" -e 'put ""' -n
expect_status 0
expect_line "let A1 = 2" "$(cat cur.zarn)"

case_named "-n writes nothing"
run -e "let A0 = 1" -n
expect_status 0
expect_eq "$OUT" ""

case_named "an unreadable file is exit status 1"
run missing.zarn -e "let A0 = 1"
expect_status 1
expect_line 'Can'"'"'t read file "missing.zarn"' "$ERR"
expect_line "let A0 = 1" "$OUT"

case_named "a rejected line is reported and exit status 1, good lines kept"
printf 'let A0 = 1\nlet = = 2\nlet A1 = 3\n' > bad.zarn
run bad.zarn
expect_status 1
expect_line "let A0 = 1" "$OUT"
expect_line "let A1 = 3" "$OUT"
[ -n "$ERR" ] || fail "no message for the bad line"

case_named "every bad line reported once, in order"
printf 'let = = one\nlet A0 = 1\nlet = = two\nlet = = three\n' > three.zarn
run three.zarn
expect_status 1
expect_eq "$(printf '%s\n' "$ERR" | wc -l)" "3"
expect_eq "$(printf '%s\n' "$ERR" | sed -n 2p)" "syntax error: let =<= = two"

case_named "put from a file is refused"
printf 'put "stolen"\nlet A0 = 1\n' > put.zarn
run put.zarn
expect_status 1
expect_no_file stolen
expect_line 'Refused "put" from a file (line 1 of file "put.zarn")' "$ERR"
expect_line "let A0 = 1" "$OUT"

case_named "set extfun from a file needs -E"
printf 'set extfun\n' > ext.zarn
run ext.zarn
expect_status 1
expect_no_line "set extfun" "$OUT"
run -E ext.zarn
expect_status 0
expect_line "set extfun" "$OUT"

case_named "typed set extfun is allowed"
run -e "set extfun"
expect_status 0
expect_line "set extfun" "$OUT"

case_named "listing to standard output"
run -e 'leftstring A0 = "Total"' -e "let B0 = 12" -l
expect_status 0
expect_eq "$OUT" "Total          12.00"

case_named "a number wider than its column lists as asterisks"
run -e "format A 5 0 0" -e "let A0 = 123456789" -e "let B0 = 7" -l
expect_status 0
expect_eq "$OUT" "*****      7.00"

case_named "table to a file"
run -e "let A0 = 1" -e "let B0 = 2" -t tbl -o t.tbl
expect_status 0
expect_line ".TS" "$(cat t.tbl)"

case_named "a listing that cannot be written is exit status 1"
run -e "let A0 = 1" -l -o no/such/dir
expect_status 1
expect_line 'Can'"'"'t create file "no/such/dir": No such file or directory' "$ERR"

case_named "a listing over the current database is not written without an answer"
printf 'let A0 = 1\n' > same.zarn
run same.zarn -l -o same.zarn
expect_status 1
expect_line "Confirm that you want to destroy the data base: (y,n)" "$ERR"
expect_eq "$(cat same.zarn)" "let A0 = 1"

case_named "output to a pipe"
run -e "let A0 = 1" -o "|cat > piped"
expect_status 0
expect_line "let A0 = 1" "$(cat piped)"

case_named "a full device fails with the reason"
run -e "let A0 = 1" -o /dev/full
expect_status 1
expect_line 'Can'"'"'t write file "/dev/full": No space left on device' "$ERR"

case_named "random bytes do not crash"
head -c 200000 /dev/urandom | tr -d '\000' > random.zarn  # a NUL stops the load (below)
printf '\nlet Z9 = 99\n' >> random.zarn
run random.zarn
[ "$STATUS" -le 1 ] || fail "status $STATUS"
expect_line "let Z9 = 99" "$OUT"

case_named "a NUL byte stops the load at its line"
printf 'let A0 = 1\nlet A1 = 2\000x\nlet A2 = 3\n' > nul.zarn
run nul.zarn
expect_status 1
expect_line 'Line 2 of file "nul.zarn" holds a NUL byte, the rest of the file is not read' "$ERR"
expect_line "let A0 = 1" "$OUT"

case_named "a FIFO is refused at once"
mkfifo fifo.zarn
run -e 'merge "fifo.zarn"'
expect_status 1
expect_line 'Can'"'"'t read file "fifo.zarn": not a regular file' "$ERR"

case_named "an encrypted load without a terminal gives up at once"
printf 'PLXCRYPT\001sealed bytes' > sealed.zarn
setsid -w "$BATCH" -x sealed.zarn >"$WORK/.out" 2>"$WORK/.err" </dev/null
STATUS=$?
ERR=$(cat "$WORK/.err")
expect_status 1
expect_line "No key given" "$ERR"
expect_no_line 'Can'"'"'t read file "sealed.zarn": wrong key or damaged file' "$ERR"

finish
