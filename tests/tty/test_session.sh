# A user's session in plexa -t: numbers and formulas, a UTF-8 label, a menu, a
# prompt cancelled, undo and redo, save and quit, each read back from the screen.
. "$TTY_DIR/lib.sh"

case_named "numbers and formulas are entered and recalculated"
start
keys = ; type_text 6; keys Enter
keys j = ; type_text 'A0*7'; keys Enter
expect_row 4 "0         6.00"
expect_row 5 "1        42.00"
keys k = ; type_text 10; keys Enter
expect_row 5 "1        70.00"
keys j
expect_row 0 "A1 (10 2 0) [A0*7]"

case_named "the edit line shows what is typed, and ESC leaves the editor at once"
keys =
expect_row 0 "i> let A1 = _"
type_text '1+2'
expect_row 0 "i> let A1 = 1+2_"
keys Escape; type_text 'hx'
expect_row 0 "e> let A1 = 12_"
keys Enter
expect_row 5 "1        12.00"

case_named "the terminal's keys: arrows, Home and Page Down move, a function key does nothing"
keys Down
expect_row 0 "A2 (10 2 0) []"
keys Up Up
expect_row 0 "A0 (10 2 0) [10]"
keys Right
expect_row 0 "B0 (10 2 0) []"
keys Home
expect_row 0 "A0 (10 2 0) [10]"
keys NPage
expect_row 0 "A22 (10 2 0) []"
keys Home = ; type_text 1; keys F5; type_text 2; keys Enter
expect_row 4 "0        12.00"
keys =; type_text 10; keys Enter j

case_named "a UTF-8 label takes its columns, a wide character two"
keys j '"'; type_text 'héllo 漢字'; keys Enter
expect_row 6 "2   héllo 漢字"
expect_row 0 'A2 (10 2 0) |"héllo 漢字"'

case_named "a combining mark stays with the letter before it and takes no column"
keys j '"'; type_text "$(printf 'cafe\314\201 12345')"; keys Enter  # ten columns, centred in ten
expect_row 7 "$(printf '3   cafe\314\201 12345')"
keys k

case_named "a menu opens on its row and ESC closes it"
keys /
expect_row 1 "Range  Column/Row  Option  File  Graph  Matrix  Quit  Undo  Redo"
keys Escape
expect_row 1 ""

case_named "undo takes the last change back, redo makes it again"
keys x
expect_row 6 "2"
keys u
expect_row 6 "2   héllo 漢字"
keys U
expect_row 6 "2"

case_named "a save then quit ends the program with status 0 and the terminal as it was"
keys Enter; type_text 'put "s.plx"'; keys Enter
i=0; while [ ! -s s.plx ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
grep -qxF 'let A0 = 10' s.plx || fail "s.plx lacks A0: $(cat s.plx 2>/dev/null)"
grep -qxF 'let A1 = 12' s.plx || fail "s.plx lacks A1"
keys q
wait_exit
expect_status 0
expect_terminal_restored

case_named "an encryption key prompt left with ESC changes nothing"
start -x
keys = ; type_text 5; keys Enter
keys Enter; type_text 'put "k.plx"'; keys Enter
expect_row 0 "Enter Key: _"
keys Escape
expect_row 0 "A0 (10 2 0) [5]"
expect_row 1 ""
[ -e k.plx ] && fail "k.plx was written"

case_named "an encrypted save and load go through crypt with the keys typed on the screen"
keys Enter; type_text 'put "k.plx"'; keys Enter
expect_row 0 "Enter Key: _"
type_text sesame; keys Enter
expect_row 0 "Confirm Key: _"
type_text sesame; keys Enter
expect_row 1 'File "k.plx" written (encrypted).'
grep -q 'let A0' k.plx && fail "k.plx is plain text"
keys = ; type_text 6; keys Enter
keys Enter; type_text 'get "k.plx"'; keys Enter
expect_row 0 "Enter key: _"
type_text sesame; keys Enter
expect_row 4 "0         5.00"

case_named "the help pages show and q leaves them"
keys '?'
expect_row 0 "Which Screen? [a-p, q]"
keys q
expect_row 0 "A0 (10 2 0) [5]"

case_named "a quit with unsaved changes asks, and n ends the program"
keys = ; type_text 4; keys Enter
keys q
expect_row 1 'File "k.plx" is modified, save before exiting?'
keys n
wait_exit
expect_status 0
expect_terminal_restored

finish
