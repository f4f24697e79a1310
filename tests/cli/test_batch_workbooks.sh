# plexa-batch with workbooks of other spreadsheets: FILE arguments named .xlsx or
# .ods (a sheet chosen after a colon), the xlsx and ods table styles, and round
# trips both ways through Gnumeric (ssconvert) and LibreOffice (soffice), each
# cell compared. The peers' files are made here, from a Gnumeric sheet written as
# XML and from our own exports.
. "$CLI_DIR/lib.sh"

# A sheet of numbers, labels in three alignments, an error, hidden rows and
# columns, and a formula for every function the workbooks share with us.
SHEET='format A 14 2 0
hide H
let A0 = 1.5
let B0 = -2
let C0 = 0.25
leftstring D0 = "café ünï"
rightstring E0 = "right"
label F0 = "mid"
leftstring G0 = "abc"
let A1 = A0+B0*C0-1/4
let B1 = (A0+B0)^2
let C1 = @sum(A0:C0)
let D1 = @avg(A0:C0)
let E1 = @count(A0:C0)
let F1 = @max(A0:C0)
let G1 = @min(A0,B0,C0)
let A2 = @abs(B0)
let B2 = @sqrt(A0)
let C2 = @floor(A0)
let D2 = @exp(C0)
let E2 = @ln(A0)
let F2 = @log(A0)
let G2 = @sin(C0)+@cos(C0)+@tan(C0)
let A3 = @asin(C0)+@acos(C0)+@atan(C0)
let B3 = @atan2(B0,A0)
let C3 = @pow(A0,3)
let D3 = @if(A0>B0,10,20)
let E3 = A0>B0&B0<C0
let F3 = A0<B0|C0>0
let G3 = !(A0=B0)
let A4 = @pmt(A6*1000,0.05,12)
let B4 = @pv(A6*100,0.05,10)
let C4 = @fv(A6*100,0.05,10)
let D4 = @vlookup(2,A6:B8,1)
let E4 = @hlookup(2,A9:C10,1)
let F4 = @index(2,A6:A8)
let G4 = @prod(A0:C0)
leftstring A5 = G0#"!"
leftstring B5 = @upper(G0)
let C5 = 1/0
let D5 = A1+C5
let E5 = @stddev(A0:C0)
let F5 = @ceil(A0)
let G5 = @round(A0,0)
let A6 = 1
let B6 = 10
let A7 = 2
let B7 = 20
let A8 = 3
let B8 = 30
let A9 = 1
let B9 = 2
let C9 = 3
let A10 = 100
let B10 = 200
let C10 = 300
let A11 = 0.1
let A12 = A11+0.2
let A13 = A12+0.2
let A14 = A13+0.2
let H14 = 8
hide 14
'
printf '%s' "$SHEET" > sheet.zarn
run sheet.zarn
ORIGINAL=$OUT
run sheet.zarn -t csv
ORIGINAL_VALUES=$OUT
# Ours as they come back: @ceil has the workbook form -INT(-x), @round (halves
# to even) none, so it stays as its value.
EXPECTED=$(printf '%s\n' "$ORIGINAL" | sed -e 's/^let F5 = @ceil(A0)$/let F5 = -@floor(-A0)/' \
  -e 's/^let G5 = @round(A0,0)$/let G5 = 2/')

# formulas_of TEXT: the cell lines of a database text that hold formulas.
formulas_of() {
  printf '%s\n' "$1" | grep -E '^(let|label|leftstring|rightstring) ' | grep -vE ' = -?[0-9.e+-]+$' |
    grep -vE ' = "([^"]|"")*"$'
}

# formula_cells_of TEXT: the cells that hold formulas.
formula_cells_of() { formulas_of "$1" | cut -d' ' -f2; }

# same_values A B TOLERANCE: two CSV texts hold the same fields, numbers within
# the relative tolerance (0: exactly the same text).
same_values() {
  printf '%s\n' "$1" > .values_a
  printf '%s\n' "$2" > .values_b
  awk -v tol="$3" -F, '
    NR == FNR { a[FNR] = $0; rows = FNR; next }
    {
      if (FNR > rows) { print "extra row " FNR; bad = 1; next }
      n = split(a[FNR], x, ","); m = split($0, y, ",")
      if (n != m) { print "row " FNR ": " n " fields, " m " expected"; bad = 1; next }
      for (i = 1; i <= n; i++) {
        if (x[i] == y[i]) continue
        num = "^-?[0-9.]+([eE][-+]?[0-9]+)?$"
        if (tol > 0 && x[i] ~ num && y[i] ~ num) {
          d = x[i] - y[i]; if (d < 0) d = -d
          s = x[i] < 0 ? -x[i] : x[i]
          if (d <= tol * s) continue
        }
        print "row " FNR " field " i ": [" x[i] "] expected [" y[i] "]"; bad = 1
      }
    }
    END { if (FNR < rows) print "missing rows"; exit bad || FNR < rows }' .values_b .values_a
}

# expect_layout TEXT: the sheet's alignments and hidden row and column came back.
expect_layout() {
  for line in 'rightstring E0 = "right"' 'label F0 = "mid"' 'leftstring D0 = "café ünï"' 'hide H' 'hide 14'; do
    expect_line "$line" "$1"
  done
}

expect_same_values() {
  diff=$(same_values "$1" "$2" "$3") || fail "values differ: $diff"
}

case_named "our xlsx comes back as the sheet it was"
run sheet.zarn -t xlsx -o ours.xlsx
expect_status 0
expect_eq "$ERR" "1 formula written as value: no workbook form"
run ours.xlsx
expect_status 0
expect_eq "$OUT" "$EXPECTED"
expect_eq "$ERR" ""

case_named "our ods comes back as the sheet it was"
run sheet.zarn -t ods -o ours.ods
expect_status 0
expect_eq "$ERR" "1 formula written as value: no workbook form"
run ours.ods
expect_status 0
expect_eq "$OUT" "$EXPECTED"
expect_eq "$ERR" ""

case_named "numbers go out and back exactly"
printf 'let A0 = 1/3\nlet A1 = 0.1+0.2\nlet A2 = 2^0.5\nlet A3 = 1e300/7\n' > exact.zarn
run exact.zarn -t xlsx -o exact.xlsx
run exact.zarn -t ods -o exact.ods
for book in exact.xlsx exact.ods; do
  run "$book" -e 'let B0 = A0=1/3' -e 'let B1 = A1=0.1+0.2' -e 'let B2 = A2=2^0.5' -e 'let B3 = A3=1e300/7' -t csv
  expect_eq "$(printf '%s\n' "$OUT" | cut -d, -f2)" "$(printf '1\n1\n1\n1')"
done

case_named "a range is written with its own A1; a formula reading outside it as its value"
printf 'let A0 = 1\nlet A1 = A0*2\nlet A2 = A1*2\nlet B2 = @sum(A1:A2)\n' > part.zarn
run part.zarn -e 'set tblstyle = xlsx' -e 'tbl "part.xlsx" A1:B2' -n
expect_status 0
expect_eq "$ERR" "1 formula written as value: no workbook form"
run part.xlsx
expect_line 'let A0 = 2' "$OUT"
expect_line 'let A1 = A0*2' "$OUT"
expect_line 'let B1 = @sum(A0:A1)' "$OUT"

case_named "the name's case does not matter, and a workbook is never the file put writes"
cp ours.xlsx UPPER.XLSX
run UPPER.XLSX -e 'put ""' -t csv
expect_line 'Can'"'"'t create file ""' "$ERR"
expect_same_values "$OUT" "$ORIGINAL_VALUES" 0
cmp -s ours.xlsx UPPER.XLSX || fail "the workbook was written over"

case_named "merge puts the workbook at the cursor, get replaces the sheet"
run -e 'let A0 = 99' -e 'goto C3' -e 'merge "ours.xlsx"' -n -e 'put "merged.zarn"'
run merged.zarn
expect_line 'let A0 = 99' "$OUT"
expect_line 'let C4 = C3+D3*E3-1/4' "$OUT"
expect_line 'let F7 = @vlookup(2,C9:D11,1)' "$OUT"
printf 'let Z9 = 99\n' > other.zarn
run other.zarn -e 'get "ours.xlsx"'
expect_no_line 'let Z9 = 99' "$OUT"
expect_line 'let A1 = A0+B0*C0-1/4' "$OUT"

case_named "a file that is no workbook is refused and loads nothing"
printf 'not a zip' > broken.xlsx
run broken.xlsx -t csv
expect_status 1
expect_eq "$OUT" ""
case "$ERR" in
'Can'"'"'t read workbook "broken.xlsx": '*) ;;
*) fail "unexpected message [$ERR]" ;;
esac
run ours.xlsx:Budget
expect_status 1
expect_line 'Can'"'"'t read workbook "ours.xlsx": no sheet "Budget" (it has Sheet1)' "$ERR"

if ! command -v ssconvert >/dev/null 2>&1; then
  echo "ssconvert not installed: the Gnumeric round trips are not run" >&2
  finish
fi

# A Gnumeric workbook of two sheets, written as Gnumeric's XML: Gnumeric's .xlsx
# holds every text as an inline string.
cat > book.gnumeric <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName>Budget</gnm:SheetName><gnm:SheetName>Rates</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Sheets>
<gnm:Sheet><gnm:Name>Budget</gnm:Name><gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="60">Item</gnm:Cell>
<gnm:Cell Row="0" Col="1" ValueType="60">Grüße &amp; „Preise“</gnm:Cell>
<gnm:Cell Row="1" Col="0" ValueType="40">0.1</gnm:Cell>
<gnm:Cell Row="1" Col="1" ValueType="40">12.5</gnm:Cell>
<gnm:Cell Row="1" Col="2">=A2*3+B2</gnm:Cell>
<gnm:Cell Row="2" Col="0" ValueType="20">TRUE</gnm:Cell>
<gnm:Cell Row="2" Col="1">=IF(A3,SUM(A2:B2),-1)</gnm:Cell>
<gnm:Cell Row="2" Col="2">=1/0</gnm:Cell>
<gnm:Cell Row="3" Col="0">=Rates!A1*2</gnm:Cell>
<gnm:Cell Row="3" Col="1">=FACT(4)</gnm:Cell>
<gnm:Cell Row="3" Col="2">=A1&amp;"s"</gnm:Cell>
<gnm:Cell Row="4" Col="0">=VLOOKUP(5,E1:F3,2)</gnm:Cell>
<gnm:Cell Row="4" Col="3">=ROUND(1.005,2)</gnm:Cell>
<gnm:Cell Row="0" Col="4" ValueType="40">9</gnm:Cell>
<gnm:Cell Row="1" Col="4" ValueType="40">1</gnm:Cell>
<gnm:Cell Row="2" Col="4" ValueType="40">2</gnm:Cell>
<gnm:Cell Row="0" Col="5" ValueType="40">10</gnm:Cell>
<gnm:Cell Row="1" Col="5" ValueType="40">20</gnm:Cell>
<gnm:Cell Row="2" Col="5" ValueType="40">30</gnm:Cell>
<gnm:Cell Row="4" Col="1">=PMT(0.05,12,1000)</gnm:Cell>
<gnm:Cell Row="4" Col="2">=VLOOKUP(0.2,A2:C3,3)</gnm:Cell>
</gnm:Cells></gnm:Sheet>
<gnm:Sheet><gnm:Name>Rates</gnm:Name><gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="40">21</gnm:Cell>
</gnm:Cells></gnm:Sheet>
</gnm:Sheets></gnm:Workbook>
EOF
ssconvert book.gnumeric gnumeric.xlsx >/dev/null 2>&1 || fail "ssconvert could not write gnumeric.xlsx"
ssconvert book.gnumeric gnumeric.ods >/dev/null 2>&1 || fail "ssconvert could not write gnumeric.ods"

for book in gnumeric.xlsx gnumeric.ods; do
  case_named "Gnumeric's $book opens with its texts, numbers and formulas"
  run "$book"
  expect_status 0
  expect_line 'leftstring A0 = "Item"' "$OUT"
  expect_line 'leftstring B0 = "Grüße & „Preise“"' "$OUT"
  expect_line 'let A1 = 0.1' "$OUT"
  expect_line 'let B1 = 12.5' "$OUT"
  expect_line 'let C1 = A1*3+B1' "$OUT"
  expect_line 'let B2 = @if(A2,@sum(A1:B1),-1)' "$OUT"
  expect_line 'let A3 = 42' "$OUT"
  expect_line 'let B3 = 24' "$OUT"
  expect_line 'leftstring C3 = A0#"s"' "$OUT"
  expect_line 'let C4 = @vlookup(0.2,A1:C2,2)' "$OUT"
  expect_line '2 formulas kept as values: unknown functions (1), other sheets (1)' "$ERR"
  # Gnumeric rounds 1.005 (a double a little below it) to 1.01, and so do we.
  expect_line 'let D4 = 1.01' "$OUT"
  # Keys out of order: Gnumeric's VLOOKUP searches by halves and finds 2, ours
  # stops at the 9: the check after the load shows it.
  expect_line 'let A4 = @vlookup(5,E0:F2,1)' "$OUT"
  expect_line '1 formula recalculated to other values than the file'"'"'s: A4' "$ERR"
  run "$book" -l
  case "$OUT" in *ERROR*) ;; *) fail "no error cell in [$OUT]" ;; esac
done

case_named "a sheet is chosen by its name after a colon"
run gnumeric.xlsx:Rates
expect_status 0
expect_line 'let A0 = 21' "$OUT"

case_named "Gnumeric's booleans are 1 and 0"
run gnumeric.xlsx -t csv
expect_eq "$(printf '%s\n' "$OUT" | sed -n 3p | cut -d, -f1)" "1"

for book in ours.xlsx ours.ods; do
  case_named "Gnumeric recalculates our $book to our values"
  ssconvert --recalc "$book" "gnumeric-$book" >/dev/null 2>&1 || fail "ssconvert could not read $book"
  run "gnumeric-$book"
  expect_status 0
  expect_eq "$ERR" ""
  expect_eq "$(formulas_of "$OUT")" "$(formulas_of "$EXPECTED")"
  expect_layout "$OUT"
  run "gnumeric-$book" -t csv
  expect_same_values "$OUT" "$ORIGINAL_VALUES" 0
done

if ! command -v soffice >/dev/null 2>&1; then
  echo "soffice not installed: the LibreOffice round trips are not run" >&2
  finish
fi

# Two conversions per start of LibreOffice: our ods and Gnumeric's to .xlsx, our
# xlsx and Gnumeric's to .ods. LibreOffice writes numbers with 15 digits, also
# in formulas (0.05 becomes 5E-2, the nearest double, which our 0.05 is not).
mkdir -p lo
soffice --headless --convert-to xlsx --outdir lo ours.ods gnumeric.ods >/dev/null 2>&1
soffice --headless --convert-to ods --outdir lo ours.xlsx gnumeric.xlsx >/dev/null 2>&1

for book in lo/ours.xlsx lo/ours.ods; do
  case_named "LibreOffice's $book of our sheet opens with our formulas and values"
  expect_file "$book"
  run "$book"
  expect_status 0
  expect_eq "$ERR" ""
  expect_eq "$(formula_cells_of "$OUT")" "$(formula_cells_of "$EXPECTED")"
  expect_line 'let A4 = @pmt(A6*1000,5e-2,12)' "$OUT"
  expect_layout "$OUT"
  run "$book" -t csv
  expect_same_values "$OUT" "$ORIGINAL_VALUES" 1e-14
done

for book in lo/gnumeric.xlsx lo/gnumeric.ods; do
  case_named "LibreOffice's $book of Gnumeric's sheet opens with its formulas"
  expect_file "$book"
  run "$book"
  expect_status 0
  expect_line 'leftstring B0 = "Grüße & „Preise“"' "$OUT"
  expect_line 'let C1 = A1*3+B1' "$OUT"
  expect_line 'let B2 = @if(A2,@sum(A1:B1),-1)' "$OUT"
  expect_line 'leftstring C3 = A0#"s"' "$OUT"
  expect_line '2 formulas kept as values: unknown functions (1), other sheets (1)' "$ERR"
done

finish
