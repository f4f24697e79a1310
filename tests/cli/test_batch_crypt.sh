# plexa-batch -x with the real crypt command, keys typed on a terminal (script(1)
# gives the program one): round trip, the key never echoed, a wrong key, a pipe;
# and a file that is not encrypted, refused before any key is asked.
. "$CLI_DIR/lib.sh"

case_named "a file that is not encrypted is said to be so, and nothing of it is read"
printf 'let A0 = 5\n' > plain.zarn
run -x plain.zarn
expect_status 1
expect_eq "$ERR" 'Can'"'"'t read file "plain.zarn": not an encrypted file'
expect_no_line "let A0 = 5" "$OUT"

if ! command -v script >/dev/null 2>&1 || [ ! -x "${PLEXA_CRYPT:-}" ]; then
  echo "skipped: needs script(1) and the built crypt command"
  exit 0
fi

# on_terminal KEYS COMMAND: runs COMMAND on a terminal, typing each of KEYS.
on_terminal() {
  keys=$1
  shift
  (for k in $keys; do sleep 0.3; printf '%s\n' "$k"; done) |
    timeout 20 script -qec "$*" /dev/null | tr -d '\r' > "$WORK/.tty"
  STATUS=$?
  TTY=$(cat "$WORK/.tty")
}

case_named "an encrypted save asks twice and never echoes the key"
on_terminal "sesame sesame" "'$BATCH' -x -e 'let A0 = 42' -o secret.zarn"
expect_line 'File "secret.zarn" written (encrypted).' "$TTY"
printf '%s\n' "$TTY" | grep -q sesame && fail "the key was echoed"
expect_eq "$(head -c 8 secret.zarn)" "PLXCRYPT"
expect_eq "$(stat -c %a secret.zarn)" "600"
grep -q "let A0" secret.zarn && fail "plaintext in the encrypted file"

case_named "the right key loads it"
on_terminal "sesame" "'$BATCH' -x secret.zarn"
expect_line "let A0 = 42" "$TTY"

case_named "a wrong key loads nothing"
on_terminal "guess" "'$BATCH' -x secret.zarn"
expect_line 'Can'"'"'t read file "secret.zarn": wrong key or damaged file' "$TTY"
expect_no_line "let A0 = 42" "$TTY"

case_named "an encrypted pipe is refused"
on_terminal "" "'$BATCH' -x -e 'let A0 = 1' -o '|cat'"
expect_line "Can't have encrypted pipe" "$TTY"

finish
