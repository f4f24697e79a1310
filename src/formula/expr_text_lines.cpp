// Whole edit lines of a cell built in line_buf: the "let", "label"/"leftstring"/
// "rightstring" and "fmt" lines that the editing keys pre-fill and the database
// writer saves, and the formula text shown on the top line.
#include <cmath>
#include "formula/expr_text.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// The start of a fresh line: word, the cell's name as cell_name gives it, then
// after. The name is built here when no range name could stand for the cell.
static void line_begin(const char *word, const Cell *cell, const char *after) {
  line_pos = 0;
  line_buf[0] = '\0';
  text_append(word);
  if (any_range_names()) {
    text_append(cell_name(cell->row, cell->col));
  } else {
    text_append(column_name(cell->col));
    text_append_int(cell->row);
  }
  text_append(after);
}

void formula_text_of_cell(int row, int col) {
  Cell *cell = lookup_cell(row, col);
  expr_to_text(cell->expr, 0);
  line_buf[line_pos] = '\0';
}

// A number in error without its formula (a constant that failed, a formula made a
// value) as a constant that fails the same way, so that a save and a reload, or
// the edit line entered again, keep the error: a finite value v as "v+0/0" (a
// division by zero is 0 and an error), an infinity or NaN as its own text, which
// is an error already. A cell showing INVALID got it from a cell it read, which
// is gone with its formula: it comes back as ERROR.
static void text_append_failed_number(double value) {
  if (!std::isfinite(value)) {
    text_append_number(value);
    return;
  }
  if (value != 0) {
    text_append_number(value);
    text_append("+");
  }
  text_append("0/0");
}

void edit_line_let(int row, int col) {
  Cell *cell = lookup_cell(row, col);
  line_begin("let ", cell, " = ");
  if (cell->expr && !(cell->flags & CELL_STREXPR))
    expr_to_text(cell->expr, 0);
  else if (cell->error)
    text_append_failed_number(cell->value);
  else
    text_append_number(cell->value);
}

void edit_line_label(int row, int col) {
  Cell *cell = lookup_cell(row, col);
  if (cell->flags & CELL_CENTRE) {
    line_begin("label ", cell, " = ");
  } else {
    line_begin(cell->flags & CELL_LEFT ? "leftstring " : "rightstring ", cell, " = ");
  }
  if (cell->expr && (cell->flags & CELL_STREXPR))
    expr_to_text(cell->expr, 0);
  else if (cell->label)
    text_append_quoted(cell->label);
  else
    text_append("\"");
}

void edit_line_fmt(int row, int col) {
  Cell *cell = lookup_cell(row, col);
  const char *format = cell_format(cell);
  if (!format)
    return;
  line_begin("fmt ", cell, " ");
  text_append_quoted(format);
}
