# plexa-batch with comma- and tab-separated files: FILE arguments named .csv or
# .tsv, the csv and tsv table styles, errors naming the file and line, and round
# trips through Gnumeric's ssconvert both ways.
. "$CLI_DIR/lib.sh"

case_named "a CSV pipeline"
printf 'item,qty,price\r\n"Nuts, salted",3,1.5\r\n"say ""hi""",2,0.25\r\n' > data.csv
run data.csv -e 'let D1 = B1*C1' -e 'let D2 = B2*C2' -t csv
expect_status 0
expect_eq "$OUT" 'item,qty,price,
"Nuts, salted",3,1.5,4.5
"say ""hi""",2,0.25,0.5'
expect_eq "$ERR" ""

case_named "fields become numbers or left-aligned labels, formulas never run"
printf '\357\273\277=1+2,@sum(A0:A9),007,1e3, 4 ,4111111111111111,-0, x \n' > types.csv
run types.csv
expect_status 0
expect_line 'leftstring A0 = "=1+2"' "$OUT"
expect_line 'leftstring B0 = "@sum(A0:A9)"' "$OUT"
expect_line 'leftstring C0 = "007"' "$OUT"
expect_line 'let D0 = 1000' "$OUT"
expect_line 'let E0 = 4' "$OUT"
expect_line 'leftstring F0 = "4111111111111111"' "$OUT"
expect_line 'let G0 = 0' "$OUT"
expect_line 'leftstring H0 = " x "' "$OUT"

case_named "a semicolon file is found so; its decimal commas stay labels"
printf 'Name;Price;Note\r\nApple;1,5;"a;b, c"\r\nPear;2;x\r\n' > semi.csv
run semi.csv
expect_status 0
expect_line 'leftstring B1 = "1,5"' "$OUT"
expect_line 'leftstring C1 = "a;b, c"' "$OUT"
expect_line 'let B2 = 2' "$OUT"
expect_eq "$ERR" ""

case_named "-d reads decimal commas where the separator is not a comma"
run -d semi.csv
expect_line 'let B1 = 1.5' "$OUT"
expect_line 'leftstring C1 = "a;b, c"' "$OUT"
printf 'a,b\n"1,5",2\n' > commas.csv
run -d commas.csv
expect_line 'leftstring A1 = "1,5"' "$OUT"

case_named "a file that could be either is refused, and -s says which"
printf '1,5;2\n3,5;4\n' > either.csv
run either.csv
expect_status 1
expect_line 'Fields of file "either.csv" split evenly at "," and at ";": give the separator with -s' "$ERR"
expect_no_line 'let A0 = 1' "$OUT"
run -s ';' either.csv
expect_status 0
expect_line 'leftstring A0 = "1,5"' "$OUT"
expect_line 'let B1 = 4' "$OUT"
run -s , either.csv
expect_line 'let A0 = 1' "$OUT"
expect_line 'leftstring B0 = "5;2"' "$OUT"
run -s tab either.csv
expect_line 'leftstring A0 = "1,5;2"' "$OUT"
run -s xy either.csv
expect_status 2

case_named "a TSV file after a database merges at its goto"
printf 'let A0 = 1\ngoto B3\n' > base.zarn
printf 'x\t"a\tb"\n' > more.TSV
run base.zarn more.TSV -t tsv
expect_status 0
expect_line "$(printf '\tx\t"a\tb"')" "$OUT"
run base.zarn more.TSV
expect_line 'leftstring B3 = "x"' "$OUT"
expect_line 'leftstring C3 = "a	b"' "$OUT"

case_named "an error names the file and line, loads nothing and fails"
printf 'a,b\n1,2\n"open,3\n' > bad.csv
run bad.csv -t csv
expect_status 1
expect_line 'Quoted field not closed (line 3 of file "bad.csv")' "$ERR"
expect_eq "$OUT" ""

case_named "-o writes a table by its style, named as given"
run data.csv -t tsv -o out.tsv
expect_status 0
expect_eq "$(head -1 out.tsv)" "$(printf 'item\tqty\tprice')"

case_named "the first FILE does not become a database to save over"
run data.csv -e 'put ""' -n
expect_line 'Can'"'"'t create file ""' "$ERR"
expect_eq "$(head -1 data.csv)" "$(printf 'item,qty,price\r')"

# Both programs read a decimal text their own way: a number read from a short
# text comes back as that text, so the values stay the same both ways.
SHEET='leftstring A0 = "name"
leftstring B0 = "a, b"
leftstring C0 = "say \"q\""
leftstring D0 = "caf\303\251"
let A1 = 0.3
let B1 = -12.75
let C1 = 1e20
let D1 = 2/3
let A2 = 1/3
let B2 = 0
let C2 = 123456789012
let D2 = 0.001
leftstring A3 = "  padded "
leftstring B3 = "x"
'

if command -v ssconvert >/dev/null 2>&1; then
  case_named "Gnumeric reads our CSV into the same values"
  printf '%s' "$SHEET" > sheet.zarn
  run sheet.zarn -t csv -o ours.csv
  expect_status 0
  ssconvert ours.csv theirs.csv >/dev/null 2>&1 || fail "ssconvert could not read ours.csv"
  run ours.csv
  ours_cells=$OUT
  run theirs.csv
  expect_status 0
  expect_eq "$OUT" "$ours_cells"
  expect_line 'let B1 = -12.75' "$OUT"
  expect_line 'leftstring A3 = "  padded "' "$OUT"

  case_named "Gnumeric's CSV reads into our cells"
  printf 'Name,Amount,Note\n"Smith, J.",12.5,"two\nlines"\nx,-3,"q ""u"" o"\n' > source.csv
  ssconvert source.csv source.gnumeric >/dev/null 2>&1 || fail "ssconvert could not write source.gnumeric"
  ssconvert source.gnumeric exported.csv >/dev/null 2>&1 || fail "ssconvert could not write exported.csv"
  run exported.csv
  expect_status 0
  expect_line 'leftstring A1 = "Smith, J."' "$OUT"
  expect_line 'let B1 = 12.5' "$OUT"
  expect_line 'leftstring C1 = "two"\n"lines"' "$OUT"
  expect_line 'let B2 = -3' "$OUT"
  expect_line 'leftstring C2 = "q ""u"" o"' "$OUT"
  expect_eq "$ERR" ""
else
  echo "ssconvert not installed: the Gnumeric round trips are not run" >&2
fi

finish
