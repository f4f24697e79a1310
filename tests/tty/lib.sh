# Helpers of the terminal tests: a scratch directory, a tmux server of this run
# alone, plexa -t started in a detached 80 x 25 session of it, keys typed with
# send-keys, and checks of the screen as capture-pane reads it. Every wait is for
# what is checked (up to 10 seconds), never for a while.
set -u
PLEXA=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")  # the panes start elsewhere
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed" >&2; exit 77; }
WORK=$(mktemp -d /tmp/plexa-tty-XXXXXX)
SOCKET="plexa-tty-$$"
export TMUX_TMPDIR="$WORK"  # the server's socket goes with the scratch directory
tmx() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
cleanup() {
  tmx kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1
mkdir -p "$WORK/home"
# The pane stays when the program ends, so that what it left can be read; OSC 52
# from the program becomes a paste buffer.
printf 'set -g remain-on-exit on\nset -g set-clipboard on\nset -g history-limit 0\n' >"$WORK/tmux.conf"
FAILURES=0
CASE=""

case_named() { CASE=$1; }

fail() {
  echo "FAIL [$CASE]: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# start ARGS...: plexa -t ARGS in a new session "main" (the last one is ended);
# standard error goes to $WORK/err, the exit status to $WORK/status.
start() {
  tmx kill-session -t main >/dev/null 2>&1
  rm -f "$WORK/status" "$WORK/err" "$WORK/modes" "$WORK/pid"
  # The shell records its own pid, which the program keeps through the execs.
  printf '%s\n' "echo \$\$ >'$WORK/pid' && cd '$WORK' && exec env HOME='$WORK/home' LANG=C.UTF-8 TZ=UTC PAGER=cat PLEXA_CRYPT='${PLEXA_CRYPT:-crypt}' \"\$@\" 2>'$WORK/err'" \
    >"$WORK/run.sh"
  # After the program, the terminal's modes as it left them, read on the same terminal.
  printf '%s\n' "sh '$WORK/run.sh' \"\$@\"; echo \$? >'$WORK/status.new'; stty -a >'$WORK/modes' 2>&1; mv '$WORK/status.new' '$WORK/status'" \
    >"$WORK/wrap.sh"
  tmx new-session -d -x 80 -y 25 -s main sh "$WORK/wrap.sh" "$PLEXA" -t "$@"
  wait_for "Type '?' for help." || fail "the program did not come up: $(cat "$WORK/err" 2>/dev/null)"
}

# start_shell: an interactive shell in the session instead, for job control.
start_shell() {
  tmx kill-session -t main >/dev/null 2>&1
  tmx new-session -d -x 80 -y 25 -s main env -i PATH=/usr/bin:/bin TERM=screen LANG=C.UTF-8 \
    HOME="$WORK/home" PS1='$ ' sh -i
  wait_for '$' || fail "no shell"
}

# program_pid: the process of the program the last start began (this run's own,
# never another test's that runs the same binary at the same time).
program_pid() { cat "$WORK/pid" 2>/dev/null; }

keys() { tmx send-keys -t main "$@"; }
# type TEXT: the text as typed, byte for byte.
type_text() { tmx send-keys -t main -l -- "$1"; }
screen() { tmx capture-pane -p -t main; }
# row N: text row N of the screen (0 the top line), trailing blanks cut.
row() { screen | sed -n "$(($1 + 1))p" | sed 's/ *$//'; }

# wait_for TEXT: until the screen shows TEXT somewhere; 1 when it never does.
wait_for() {
  i=0
  while [ $i -lt 200 ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}

# wait_row N TEXT: until row N is TEXT exactly.
wait_row() {
  i=0
  while [ $i -lt 200 ]; do
    [ "$(row "$1")" = "$2" ] && return 0
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}

# wait_exit: until the program has ended; its status in STATUS.
wait_exit() {
  i=0
  while [ $i -lt 200 ] && [ ! -e "$WORK/status" ]; do
    sleep 0.05
    i=$((i + 1))
  done
  STATUS=$(cat "$WORK/status" 2>/dev/null || echo none)
}

expect_row() { wait_row "$1" "$2" || fail "row $1 is [$(row "$1")], expected [$2]"; }
expect_shown() { wait_for "$1" || fail "the screen does not show [$1]: $(screen)"; }
expect_eq() { [ "$1" = "$2" ] || fail "got [$1] expected [$2]"; }
expect_status() { [ "$STATUS" = "$1" ] || fail "status $STATUS, expected $1 ($(cat "$WORK/err" 2>/dev/null))"; }

# The terminal is as it was: the program's screen is gone and the modes are back to
# line editing with echo (stty read them on the same terminal after the program).
expect_terminal_restored() {
  screen | grep -qF "Type '?' for help." && fail "the program's screen is still up"
  screen | grep -qF "A0 (" && fail "the program's screen is still up"
  grep -qw -- '-icanon' "$WORK/modes" && fail "no line editing: $(cat "$WORK/modes")"
  grep -qw -- '-echo' "$WORK/modes" && fail "no echo: $(cat "$WORK/modes")"
  grep -qw 'icanon' "$WORK/modes" || fail "no modes read: $(cat "$WORK/modes")"
  return 0
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)" >&2
    exit 1
  fi
  exit 0
}
