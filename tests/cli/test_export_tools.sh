# The table exports of a sheet of hostile labels (every ASCII punctuation
# character, leading '.' and '\'', backslashes, rules, a long label) fed to the
# tools that read them: groff -t for tbl, pdflatex for latex and slatex, pdftex
# for plain TeX. Each must succeed and show every value.
. "$CLI_DIR/lib.sh"

LONG=$(printf 'long%.0s' $(seq 1 80))
# One label a row in column A, a number beside it in column B.
{
  printf '%s,1.5\n' '"!""#$%&'"'"'()*+,-./:;<=>?@[\]^_`{|}~"'
  printf '%s,-2\n' '.so /etc/hostname'
  printf '%s,3\n' "'quoted"
  printf '%s,4\n' 'C:\new\fB\\ end\'
  printf '%s,5\n' '_' '=' 'T{' '\-' '--- -- ``x'"''"' !` ?`' '$5 & 50% #1' '<a|b>' '"""q"""'
  printf '%s,1000000\n' "$LONG"
} > hostile.csv

# The labels and numbers the output must show, one a line.
cat > expected.txt <<EOF
!"#\$%&'()*+,-./:;<=>?@[\\]^_\`{|}~
.so /etc/hostname
'quoted
C:\\new\\fB\\\\ end\\
_
=
T{
-
--- -- \`\`x'' !\` ?\`
\$5 & 50% #1
<a|b>
"q"
$LONG
1.50
-2.00
1000000.00
EOF

# Every expected text, blanks removed (typesetters set them their own way), must
# occur in the shown text with its blanks removed; DROP (when set) lists characters
# that the document draws without a character of text (LaTeX's \textunderscore is a
# rule in the default font encoding).
expect_shown() {
  shown=$(tr -d " \t\n${DROP:-}" < "$1")
  while IFS= read -r want; do
    want=$(printf '%s' "$want" | tr -d " \t${DROP:-}")
    case "$shown" in
      *"$want"*) ;;
      *) fail "$1 does not show [$want]" ;;
    esac
  done < expected.txt
}

case_named "groff formats the tbl export and shows every value"
run hostile.csv -t tbl -o hostile.tbl
expect_status 0
# A line long enough for the long label, as the TeX documents below get a wide page.
if printf '.ll 40i\n' | cat - hostile.tbl | groff -t -Tascii -P-c > groff.txt 2> groff.err; then
  expect_eq "$(cat groff.err)" ""
  expect_shown groff.txt
else
  fail "groff failed: $(cat groff.err)"
fi
# The label ".so /etc/hostname" is shown, not run: no line of that file appears
# on its own.
expect_no_line "$(cat /etc/hostname 2>/dev/null || echo none)" "$(cat groff.txt)"

# pdftotext shows the quotes of the text font as typographic quotes, and LaTeX's
# circumflex and tilde as the spacing accents.
pdf_text() {
  pdftotext -layout "$1" - | sed "s/’/'/g; s/‘/\`/g; s/”/\"/g; s/“/\"/g; s/ˆ/^/g; s/˜/~/g" > "$2"
}

# tex_case STYLE ENGINE WRAPPER: exports in STYLE, typesets WRAPPER with ENGINE.
tex_case() {
  style=$1 engine=$2 wrapper=$3
  run hostile.csv -t "$style" -o "table.$style"
  expect_status 0
  printf '%s\n' "$wrapper" > "doc-$style.tex"
  if "$engine" -interaction=nonstopmode -halt-on-error "doc-$style.tex" > "tex-$style.log" 2>&1; then
    if grep -q 'Missing character' "doc-$style.log"; then
      fail "$engine lost characters: $(grep 'Missing character' "doc-$style.log" | head -3)"
    fi
    pdf_text "doc-$style.pdf" "shown-$style.txt"
    expect_shown "shown-$style.txt"
  else
    fail "$engine failed on the $style export: $(grep -A3 '^!' "tex-$style.log" | head -8)"
  fi
}

PAGE='\pdfpagewidth=100in \pdfpageheight=20in \hsize=98in'
if command -v pdflatex >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1; then
  # The standard class and a KOMA-Script one, which refuses plain TeX's font
  # commands (\tt). LaTeX's \textunderscore is a rule in the default font
  # encoding: no character of text to show.
  DROP=_
  for class in article scrartcl; do
    case_named "pdflatex typesets the latex export in $class and shows every value"
    tex_case latex pdflatex "\\documentclass{$class}\\tracinglostchars=1
\\begin{document}$PAGE \\textwidth=98in \\noindent\\input{table.latex}\\end{document}"

    case_named "pdflatex typesets the slatex export in $class (! escapes, <> braces)"
    tex_case slatex pdflatex "\\documentclass{$class}\\tracinglostchars=1
\\begin{document}$PAGE \\textwidth=98in \\noindent
{\\catcode\`\\!=0 \\catcode\`\\<=1 \\catcode\`\\>=2 \\def\\!{\\\\}\\input{table.slatex}}\\end{document}"
  done
  DROP=

  case_named "pdftex typesets the plain TeX export and shows every value"
  tex_case tex pdftex "\\tracinglostchars=1 $PAGE \\input table.tex
\\bye"
else
  echo "pdflatex or pdftotext not installed: the TeX exports are not typeset" >&2
fi

case_named "the MIF export keeps its strings closed"
run hostile.csv -t frame -o hostile.mif
expect_status 0
# Every <String `...'> closes on its own line: no unescaped quote or '>' inside.
bad=$(grep '<String `' hostile.mif | grep -v "^ *\(<ParaLine \)\?<String \`\([^'\`>\\\\]\|\\\\.\)*'>>\?$" | head -3)
expect_eq "$bad" ""
expect_line "       <ParaLine <String \`C:\\\\new\\\\fB\\\\\\\\ end\\\\'>>" "$(cat hostile.mif)"

finish
