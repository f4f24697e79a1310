# The clipboard in plexa -t: y sends the copy to the terminal with OSC 52 (tmux
# makes it a paste buffer) unless set !osc52, the terminal's paste (bracketed paste)
# goes into cells as Y does, and Y pastes the last copy or paste.
. "$TTY_DIR/lib.sh"

buffer() { tmx show-buffer 2>/dev/null; }

case_named "y sends the copied cell to the terminal's clipboard, UTF-8 and all"
start
keys = ; type_text 5; keys Enter
keys y
expect_row 1 "Copied A0"
i=0; while [ -z "$(buffer)" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
expect_eq "$(buffer)" "5"
keys j '"'; type_text 'héllo 漢字'; keys Enter
keys y
expect_row 1 "Copied A1"
i=0; while [ "$(buffer)" = 5 ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
expect_eq "$(buffer)" "héllo 漢字"

case_named "Y pastes the last copy at the cursor"
keys j Y
expect_row 1 "Pasted 1 row, 1 column at A2"
expect_row 6 "2   héllo 漢字"

case_named "set !osc52 keeps the copy in the program"
keys Enter; type_text 'set !osc52'; keys Enter
while tmx delete-buffer 2>/dev/null; do :; done
keys k k y
expect_row 1 "Copied A0"
keys j j j Y
expect_row 7 "3         5.00"
[ -z "$(buffer)" ] || fail "the terminal was sent [$(buffer)]"

case_named "the terminal's paste goes into cells from the cursor, one step to undo"
keys j
tmx set-buffer "$(printf '1\t2\n3\t4')"
tmx paste-buffer -p -t main
expect_row 1 "Pasted 2 rows, 2 columns at A4"
expect_row 8 "4         1.00      2.00"
expect_row 9 "5         3.00      4.00"
keys u
expect_row 8 "4"
expect_row 9 "5"

case_named "a paste while a line is edited goes into the line, its first line only"
keys =
type_text 9
tmx set-buffer "$(printf '+1\tx\nignored')"
tmx paste-buffer -p -t main
expect_row 0 "i> let A4 = 9+1 x_"
keys BSpace BSpace Enter
expect_row 8 "4        10.00"

finish
