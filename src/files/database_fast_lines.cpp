// The commonest lines of a database, executed without the parser: 'let A0 = 12.5'
// (a plain number), 'let A0 = formula' with a simple formula (read by
// load_fast_formula) and 'label A0 = "text"', 'leftstring ...', 'rightstring ...'
// (a plain string); of any other 'let' only the formula is parsed. They give
// exactly the cell the parser gives: the cell's letters and row are read as the
// lexer reads them, the number by the language's own scan_number, and the cell is
// changed by the assignments the statements call (a number without the
// expression node). Any other line, or one with anything unusual before the
// formula (other case, blanks, '$', an escape, a trailing word), goes to parse_line.
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"



static bool fast_is_upper(char c) { return c >= 'A' && c <= 'Z'; }
static bool fast_is_digit(char c) { return c >= '0' && c <= '9'; }

// "A12" or "BC7" followed by " = ": one or two capitals and a row as the lexer
// reads it with them (scan_row_number; not one past the table's last row, which
// the parser refuses with its message). Returns the position after the " = ", or
// null.
static const char *fast_target(const char *p, int *row, int *col) {
  int letters = 0;
  while (letters < 2 && fast_is_upper(p[letters]))
    letters++;
  if (letters == 0)
    return nullptr;
  const char *end = scan_row_number(p + letters, row);
  if (!end || *row < 0 || end[0] != ' ' || end[1] != '=' || end[2] != ' ')
    return nullptr;
  *col = column_of_letters(p, letters);
  return end + 3;
}

// let CELL = number (digits first, as the lexer reads a number token) or a simple
// formula; any other formula after "let CELL = " goes to the parser from there on.
static bool fast_let(const char *p) {
  int row, col;
  p = fast_target(p, &row, &col);
  if (!p)
    return false;
  undo_begin_step(line_buf);  // the line's undo step, as parse_line makes it
  double v;
  if (fast_is_digit(*p) && *scan_number_untrapped(p, &v) == '\0') {
    assign_number(lookup_cell(row, col), v);
  } else {
    Cell *cell = lookup_cell(row, col);
    if (ExprNode *e = load_fast_formula(p)) {
      assign_formula(cell, e);
    } else {
      line_pos = int(p - line_buf);
      parse_let_formula(cell);
    }
  }
  undo_end_step();
  return true;
}

// label CELL = "text", with no backslash in the text and nothing after it
static bool fast_label(char *p, int align) {
  int row, col;
  p = const_cast<char *>(fast_target(p, &row, &col));
  if (!p || *p != '"')
    return false;
  char *close = p + 1;
  while (*close && *close != '"' && *close != '\\')
    close++;
  if (*close != '"' || close[1] != '\0')
    return false;
  undo_begin_step(line_buf);
  Cell *cell = lookup_cell(row, col);
  *close = '\0';  // the text alone; the line is put back as it was
  assign_label(cell, p + 1, align);
  *close = '"';
  undo_end_step();
  return true;
}

static bool fast_word(const char *line, const char *word, int n) {
  for (int i = 0; i < n; i++)
    if (line[i] != word[i])
      return false;
  return true;
}

bool load_fast_line(char *line) {  // line is line_buf
  switch (line[0]) {
  case 'l':
    if (fast_word(line, "let ", 4))
      return fast_let(line + 4);
    if (fast_word(line, "label ", 6))
      return fast_label(line + 6, 0);
    if (fast_word(line, "leftstring ", 11))
      return fast_label(line + 11, -1);
    return false;
  case 'r':
    return fast_word(line, "rightstring ", 12) && fast_label(line + 12, 1);
  default:
    return false;
  }
}
