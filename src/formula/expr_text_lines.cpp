// Whole edit lines of a cell built in line_buf: the "let", "label"/"leftstring"/
// "rightstring" and "fmt" lines that the editing keys pre-fill and the database
// writer saves, and the formula text shown on the top line.
#include "formula/expr_text.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// The start of a fresh line; cell_name's buffer is used at once.
static void line_begin(const char *fmt, const char *name) {
  line_pos = 0;
  line_buf[0] = '\0';
  line_truncated = 0;
  text_appendf(fmt, name);
}

void formula_text_of_cell(int row, int col) {
  Cell *cell = lookup_cell(row, col);
  line_truncated = 0;
  expr_to_text(cell->expr, 0);
  line_buf[line_pos] = '\0';
}

void edit_line_let(int row, int col) {
  Cell *cell = lookup_cell(row, col);
  line_begin("let %s = ", cell_name(row, col));
  if (cell->expr && !(cell->flags & CELL_STREXPR))
    expr_to_text(cell->expr, 0);
  else
    text_append_number(cell->value);
}

void edit_line_label(int row, int col) {
  Cell *cell = lookup_cell(row, col);
  if (cell->flags & CELL_CENTRE) {
    line_begin("label %s = ", cell_name(row, col));
  } else {
    line_begin(cell->flags & CELL_LEFT ? "leftstring %s = " : "rightstring %s = ",
               cell_name(row, col));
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
  line_begin("fmt %s ", cell_name(row, col));
  text_append_quoted(cell->format);
}
