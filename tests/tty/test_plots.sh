# The five plots of View in plexa -t: each drawn over the terminal in braille with
# its window's title and its texts, and a key returns to the sheet.
. "$TTY_DIR/lib.sh"

printf 'label A0 = "one"\nlabel A1 = "two"\nlabel A2 = "three"\nlet B0 = 1\nlet B1 = 5\nlet B2 = 10\nlet C0 = 10\nlet C1 = 10\nlet C2 = 10\n' >g.plx

start g.plx
keys / G
expect_row 1 "Type  X  A  B  C  D  E  F  Reset  View  Options"
for spec in "X a 0 2" "A b 0 2" "B c 0 2"; do
  set -- $spec
  keys "$1"; type_text "$2"; keys Enter; type_text "$3"; keys Enter; type_text "$4"; keys Enter
  expect_row 1 "Type  X  A  B  C  D  E  F  Reset  View  Options"
done

# the key that chooses the type (its initial; Line is the first item, and l moves
# in a menu), its name in the message, the window's title
for spec in "B|Bar|Bar Plot" "S|Stack Bar|Stacked Bar Plot" "P|Pie|Pie Plot" "Enter|Line|Line Plot" \
            "X|XY|XY Plot"; do
  initial=${spec%%|*}; rest=${spec#*|}; name=${rest%%|*}; title=${rest#*|}
  case_named "the $title is drawn in braille, and a key returns to the sheet"
  if [ "$initial" = X ]; then  # the XY plot's X range is numbers
    keys X; type_text b; keys Enter; type_text 0; keys Enter; type_text 2; keys Enter
    expect_row 1 "Type  X  A  B  C  D  E  F  Reset  View  Options"
  fi
  keys T "$initial"
  expect_shown "You have selected $name graph"
  expect_row 1 "Type  X  A  B  C  D  E  F  Reset  View  Options"
  keys V
  expect_row 0 "PLEXA-Grapher ($title)"
  screen | LC_ALL=C grep -q "$(printf '\342[\240-\243]')" || fail "no braille on the screen: $(screen)"
  case $initial in
  B)
    screen | grep -qF '⣿⣿⣿⣿' || fail "no filled bars on the screen: $(screen)"
    screen | grep -q 'one.*two.*three' || fail "the category labels are missing: $(screen)"
    ;;
  P) screen | grep -qF '%' || fail "the slices' percentages are missing: $(screen)" ;;
  *) screen | grep -q '[0-9]\.0' || fail "the Y axis labels are missing: $(screen)" ;;
  esac
  keys q
  expect_row 1 "Type  X  A  B  C  D  E  F  Reset  View  Options"
done

case_named "back on the sheet"
keys Escape
expect_row 4 "0      one          1.00     10.00"

finish
