# Helpers of the plexa-batch tests: a scratch directory, running the program with
# its output, errors and status captured, and checks that name the case.
set -u
BATCH=$1
WORK=$(mktemp -d /tmp/plexa-cli-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export HOME="$WORK/home"
mkdir -p "$HOME"
FAILURES=0
CASE=""

# case NAME: starts a named case.
case_named() { CASE=$1; }

fail() {
  echo "FAIL [$CASE]: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# run ARGS...: runs plexa-batch; OUT, ERR, STATUS hold the results.
run() {
  "$BATCH" "$@" >"$WORK/.out" 2>"$WORK/.err" </dev/null
  STATUS=$?
  OUT=$(cat "$WORK/.out")
  ERR=$(cat "$WORK/.err")
}

# run_input TEXT ARGS...: as run, with TEXT on standard input.
run_input() {
  input=$1
  shift
  printf '%s' "$input" | "$BATCH" "$@" >"$WORK/.out" 2>"$WORK/.err"
  STATUS=$?
  OUT=$(cat "$WORK/.out")
  ERR=$(cat "$WORK/.err")
}

expect_status() { [ "$STATUS" -eq "$1" ] || fail "status $STATUS, expected $1 (stderr: $ERR)"; }
expect_eq() { [ "$1" = "$2" ] || fail "got [$1] expected [$2]"; }
# expect_line TEXT WHERE: WHERE (a variable's value) holds TEXT as a whole line.
expect_line() { printf '%s\n' "$2" | grep -qxF -- "$1" || fail "no line [$1] in [$2]"; }
expect_no_line() { printf '%s\n' "$2" | grep -qxF -- "$1" && fail "unexpected line [$1]"; return 0; }
expect_file() { [ -e "$1" ] || fail "no file $1"; }
expect_no_file() { [ ! -e "$1" ] || fail "file $1 should not exist"; }

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)" >&2
    exit 1
  fi
  exit 0
}
