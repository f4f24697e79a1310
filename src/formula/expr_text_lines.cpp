// Whole edit lines of a cell built in line_buf: the "let", "label"/"leftstring"/
// "rightstring" and "fmt" lines that the editing keys pre-fill and the database
// writer saves, and the formula text shown on the top line.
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

void edit_line_let(int row, int col) {
  Cell *cell = lookup_cell(row, col);
  line_begin("let ", cell, " = ");
  if (cell->expr && !(cell->flags & CELL_STREXPR))
    expr_to_text(cell->expr, 0);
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
  if (!cell->format)
    return;
  line_begin("fmt ", cell, " ");
  text_append_quoted(cell->format);
}
