# What a terminal does to plexa -t: a new size, ^Z and fg, the shell escape, a
# graph drawn in braille, and the ways out (SIGHUP saves the emergency file without
# asking, a fault and SIGTERM leave the terminal as it was).
. "$TTY_DIR/lib.sh"

printf 'label A0 = "one"\nlabel A1 = "two"\nlabel A2 = "three"\nlet B0 = 0\nlet B1 = 5\nlet B2 = 10\nlet C0 = 10\nlet C1 = 10\nlet C2 = 10\n' >g.plx

case_named "without a terminal on standard input and output -t says so"
err=$("$PLEXA" -t </dev/null 2>&1 >/dev/null); status=$?
expect_eq "$status" 1
expect_eq "$err" "plexa: -t needs a terminal on standard input and output"

case_named "a terminal curses does not know is refused with its name"
tmx new-session -d -x 80 -y 25 -s unknown \
  "env TERM=no-such-terminal '$PLEXA' -t 2>'$WORK/unknown.err'; echo \$? >'$WORK/unknown.status'"
i=0; while [ ! -s "$WORK/unknown.status" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
expect_eq "$(cat "$WORK/unknown.status")" 1
expect_eq "$(cat "$WORK/unknown.err")" 'plexa: Can'"'"'t use the terminal "no-such-terminal"'

case_named "a new terminal size lays the sheet out anew"
start
expect_row 3 "         A         B         C         D         E         F         G"
tmx resize-window -t main -x 100 -y 30
expect_row 3 "         A         B         C         D         E         F         G         H         I"
expect_row 29 "25"
tmx resize-window -t main -x 60 -y 20
expect_row 3 "         A         B         C         D         E"
expect_row 19 "15"

case_named "after ^T p button 1 moves the cursor, button 3 opens the menu"
tmx resize-window -t main -x 80 -y 25
# xterm's reports of a press and its release: ESC [ M, 32 + button (3 a release),
# 33 + column, 33 + row
report() { printf '\033[M%b%b%b' "\\0$(printf %o $((32 + $1)))" "\\0$(printf %o $((33 + $2)))" \
  "\\0$(printf %o $((33 + $3)))"; }
click() { type_text "$(report "$1" "$2" "$3")$(report 3 "$2" "$3")"; }
keys C-t p
expect_row 1 "Mouse in the terminal on"
click 0 20 7
expect_row 0 "B3 (10 2 0) []"
click 2 30 10
expect_row 1 "Range  Column/Row  Option  File  Graph  Matrix  Quit  Undo  Redo"
click 0 8 1  # on "Column/Row"
expect_row 1 "Insert  Append  Delete  Pull  Remove  Hide  Show  Format  Filter"
keys Escape Escape
expect_row 1 ""
keys C-t p
expect_row 1 "Mouse in the terminal off"
keys '#' 0

case_named "the shell escape gives the terminal to the command, RETURN takes it back"
tmx resize-window -t main -x 80 -y 25
keys = ; type_text 3; keys Enter
keys '!'
type_text 'echo from-the-shell'; keys Enter
expect_shown "from-the-shell"
expect_shown "Press RETURN to continue"
keys Enter
expect_row 0 "A0 (10 2 0) [3]"
expect_row 4 "0         3.00"

case_named "^L repaints what another program wrote over the screen"
printf '\033[5;1HGARBAGE' >"$(tmx display -p -t main '#{pane_tty}')"
expect_row 4 "GARBAGE   3.00"
keys C-l
expect_row 4 "0         3.00"

case_named "the range names go through sort and the pager on the terminal as it was"
keys Enter; type_text 'define "totals" A0:A3'; keys Enter
keys / R S
expect_shown "totals"
expect_shown "Press RETURN to continue"
keys Enter
expect_row 0 "A0 (10 2 0) [3]"
expect_row 3 "         A         B         C         D         E         F         G"

case_named "SIGHUP saves the unsaved sheet in the emergency file without asking"
tmx kill-session -t main >/dev/null 2>&1  # the shell of the pane hangs up the program
i=0; while [ ! -s "$WORK/home/ZARN.SAVE" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
[ -e "$WORK/home/ZARN.SAVE" ] || fail "no emergency file: $(cat "$WORK/err")"
grep -qxF 'let A0 = 3' "$WORK/home/ZARN.SAVE" || fail "the emergency file lacks A0"
rm -f "$WORK/home/ZARN.SAVE"

case_named "a fault ends the program with the terminal as it was"
start g.plx
pid=$(program_pid) || fail "no process"
kill -SEGV "$pid"
wait_exit
expect_status 1
expect_terminal_restored

case_named "SIGABRT saves without asking and leaves the terminal as it was"
start
keys = ; type_text 2; keys Enter
expect_row 4 "0         2.00"
pid=$(program_pid) || fail "no process"
kill -ABRT "$pid"
wait_exit
expect_status 1
expect_terminal_restored
ls "$WORK"/home/ZARN.SAVE* >/dev/null 2>&1 || fail "no emergency file: $(cat "$WORK/err")"
rm -f "$WORK"/home/ZARN.SAVE*

case_named "running out of memory ends the program with the terminal as it was"
# The program's size at rest, then a limit 24 MB above it and a sheet that needs more.
start
pid=$(program_pid) || fail "no process"
rest=$(awk '/^VmSize/ { print $2 }' "/proc/$pid/status")
keys q
wait_exit
awk 'BEGIN { for (r = 0; r < 100000; r++) for (c = 0; c < 10; c++)
  printf "let %c%d = %d\n", 65 + c, r, r }' >big.plx
printf '%s\n' "ulimit -v $((rest + 24000)); exec \"\$@\"" >limited.sh
tmx kill-session -t main >/dev/null 2>&1
rm -f "$WORK/status"
tmx new-session -d -x 80 -y 25 -s main sh "$WORK/wrap.sh" sh "$WORK/limited.sh" "$PLEXA" -t big.plx
wait_exit
expect_status 1
grep -qF "zarnxmalloc: no memory" "$WORK/err" || fail "no message: $(cat "$WORK/err")"
expect_terminal_restored
rm -f big.plx

case_named "SIGTERM asks about the unsaved changes on the screen"
start
keys = ; type_text 4; keys Enter
pid=$(program_pid) || fail "no process"
kill -TERM "$pid"
expect_row 1 "Do you want a chance to save the data? [y: emergency file, n: end unsaved]"
keys n
wait_exit
expect_status 1
expect_terminal_restored

case_named "SIGQUIT asks, then aborts with the terminal as it was"
start
keys = ; type_text 4; keys Enter
pid=$(program_pid) || fail "no process"
kill -QUIT "$pid"
expect_row 1 "Do you want a chance to save the data? [y: emergency file, n: end unsaved]"
keys n
wait_exit
expect_status 134
expect_terminal_restored

case_named "^Z stops the program, fg draws the sheet again"
start_shell
type_text "$PLEXA -t"; keys Enter
expect_shown "Type '?' for help."
keys = ; type_text 8; keys Enter
expect_row 4 "0         8.00"
keys C-z
expect_shown "Stopped"
type_text "fg"; keys Enter
expect_row 4 "0         8.00"
expect_row 0 "A0 (10 2 0) [8]"
keys q n
expect_shown '$'

finish
