# plexa-batch with UTF-8 text: database text and the listing stay UTF-8, an ISO
# 8859-1 file is converted, the LaTeX table compiles with pdflatex and the tbl
# table typesets with groff -k, aligned as ASCII (each when the tool is installed).
. "$CLI_DIR/lib.sh"

printf 'label A0 = "Caf\303\251"\nleftstring B0 = "Z\303\274rich \342\202\254"\nlabel A1 = "\316\261\316\262"\nlet B1 = 3\n' > utf8.plx

case_named "database text keeps UTF-8 as it is"
run utf8.plx
expect_status 0
expect_line "$(printf 'label A0 = "Caf\303\251"')" "$OUT"
expect_line "$(printf 'leftstring B0 = "Z\303\274rich \342\202\254"')" "$OUT"

case_named "the listing counts display columns"
run utf8.plx -l
expect_status 0
expect_line "$(printf '   Caf\303\251   Z\303\274rich \342\202\254  ')" "$OUT"
expect_line "$(printf '    \316\261\316\262          3.00')" "$OUT"

case_named "an ISO 8859-1 file is read with its accents"
printf 'label A0 = "Caf\351"\nlabel A1 = "\300 bient\364t"\n' > latin1.plx
run latin1.plx
expect_status 0
expect_eq "$ERR" ""
expect_line "$(printf 'label A0 = "Caf\303\251"')" "$OUT"
expect_line "$(printf 'label A1 = "\303\200 bient\303\264t"')" "$OUT"

case_named "the LaTeX table compiles as UTF-8"
if command -v pdflatex >/dev/null && command -v pdftotext >/dev/null; then
  # pdflatex's default fonts have the Latin letters and the euro; Greek needs the
  # document to choose Greek fonts, so it is left out here
  printf 'label A0 = "Caf\303\251"\nlabel B0 = "Z\303\274rich \342\202\254"\n' > latex.plx
  run -t latex -o table.tex latex.plx
  expect_status 0
  printf '\\documentclass{article}\n\\begin{document}\n\\input{table.tex}\n\\end{document}\n' > doc.tex
  pdflatex -interaction=nonstopmode -halt-on-error doc.tex >latex.log 2>&1 || fail "pdflatex failed: $(tail -5 latex.log)"
  TEXT=$(pdftotext doc.pdf - 2>/dev/null)
  # the default fonts build accented letters from a letter and an accent
  printf '%s\n' "$TEXT" | grep -qxE "$(printf 'Caf(\303\251|e\314\201)')" || fail "no Café in [$TEXT]"
  printf '%s\n' "$TEXT" | grep -qE "$(printf 'Z(\303\274|u\314\210)rich')" || fail "no Zürich in [$TEXT]"
fi

case_named "the tbl table typesets with groff -k, aligned as the same text in ASCII"
if command -v groff >/dev/null && command -v preconv >/dev/null; then
  # the number column aligns on a field's last "." before a digit, else after its
  # last digit, else at its end: the escapes preconv makes must not move that
  printf 'label A0 = "Caf\303\251"\nlabel A1 = "Z\303\274rich 7 \342\202\254"\nlabel A2 = "12.5 \342\202\254"\nlet A3 = 100\nlabel A4 = "7 \303\251t\303\251s"\nlabel A5 = ".\303\251"\n' > align.plx
  sed 's/\xc3\xa9/e/g; s/\xc3\xbc/u/g; s/\xe2\x82\xac/E/g' align.plx > align-ascii.plx
  run -t tbl -o table.tbl align.plx
  expect_status 0
  TEXT=$(groff -k -t -Tutf8 table.tbl 2>groff.err | sed '/^$/d')
  expect_eq "$(cat groff.err)" ""
  printf '%s\n' "$TEXT" | grep -qF "$(printf 'Z\303\274rich 7 \342\202\254')" || fail "no Zürich 7 € in [$TEXT]"
  run -t tbl -o ascii.tbl align-ascii.plx
  ASCII=$(groff -t -Tutf8 ascii.tbl | sed '/^$/d')
  expect_eq "$(printf '%s\n' "$TEXT" | sed 's/\xc3\xa9/e/g; s/\xc3\xbc/u/g; s/\xe2\x82\xac/E/g')" "$ASCII"
fi

finish
