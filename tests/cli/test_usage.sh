# plexa-batch's command line: usage errors, --help, conflicting outputs.
. "$CLI_DIR/lib.sh"

case_named "no argument is a usage error"
run
expect_status 2
expect_line "usage: plexa-batch [-x] [-E] [-f] [-s SEP] [-d] [-l | -t STYLE] [-o FILE] [-n] ARG..." "$ERR"
expect_eq "$OUT" ""

case_named "unknown option"
run -q file
expect_status 2
expect_line 'plexa-batch: unknown option "-q"' "$ERR"

case_named "unknown table style"
run -t html -e "let A0 = 1"
expect_status 2
expect_line 'plexa-batch: unknown table style "html"' "$ERR"

case_named "option without its argument"
run -e
expect_status 2
expect_line 'plexa-batch: -e needs an argument' "$ERR"

case_named "listing and table exclude each other"
run -l -t tbl x
expect_status 2

case_named "nothing and a file exclude each other"
run -n -o out x
expect_status 2
expect_no_file out

case_named "help is a manual page on standard output"
run --help
expect_status 0
expect_line "SYNOPSIS" "$OUT"
expect_line "EXIT STATUS" "$OUT"
expect_eq "$ERR" ""

case_named "help is the manual page rendered, examples included"
run --help
expect_line "ENVIRONMENT" "$OUT"
expect_line "              plexa-batch data.csv -e 'let D1 = B1*C1' -t csv > priced.csv" "$OUT"
printf '%s\n' "$OUT" | grep -q '^\.\|\\f' && fail "roff requests or font escapes in [$OUT]"

case_named "help and the manual pages carry the build's version"
run --help
printf '%s\n' "$OUT" | tail -n 1 | grep -q "^Plexa $PLEXA_VERSION " ||
  fail "no version $PLEXA_VERSION in the last line of [$OUT]"
for page in plexa plexa-batch; do
  head -n 1 "$PLEXA_MAN_DIR/$page.1" | grep -q "\"Plexa $PLEXA_VERSION\"" ||
    fail "no version $PLEXA_VERSION in the .TH line of $page.1"
done

finish
