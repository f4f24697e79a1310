// Cell access shared by the matrix operations (see matrix_cells.h).
#include <cstring>
#include "formula/expr.h"
#include "frontend.h"
#include "matrix/matrix_cells.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// Supports the matrix operations by prompting, reading operands and replacing result cells.
// Callers read numbers and take snapshots first, then call matrix_erase, matrix_write per element,
// and matrix_done last. Snapshots are separate heap copies, which lets source and result areas
// overlap.
char *matrix_ask(char *buf, int bufsize, const char *prompt, int answer_size) {
  strncpy(buf, prompt, bufsize - 1);
  buf[bufsize - 1] = '\0';
  return prompt_string(buf, answer_size);
}

int matrix_number(int row, int col, double *value) {
  Cell *cell = cell_peek(row, col);
  if (!cell || !(cell->flags & CELL_VALID))
    return 0;
  *value = cell->value;
  return 1;
}

Cell *matrix_snapshot(int row, int col) {
  Cell *cell = cell_peek(row, col);
  if (!cell)
    return nullptr;
  Cell *copy = static_cast<Cell *>(zarnxmalloc(sizeof(Cell)));
  memset(copy, 0, sizeof *copy);
  copy_cell(copy, cell, 0, 0);
  copy->row = cell->row;
  copy->col = cell->col;
  return copy;
}

// Releases what the snapshot holds before the Cell itself; null is accepted because empty sources
// have no snapshot.
void matrix_free_snapshot(Cell *copy) {
  if (!copy)
    return;
  if (copy->label)
    zarnxfree(copy->label);
  cell_set_format(copy, nullptr);
  free_expr(copy->expr);
  zarnxfree(copy);
}

void matrix_write(int row, int col, const Cell *tmpl, int trow, int tcol, int has_value, double value) {
  Cell *cell = lookup_cell(row, col);
  if (cell->flags & CELL_LOCKED)
    return;
  clear_cell(cell);
  // The offsets are destination minus source: a template from row 2, column 0 written to row 5,
  // column 1 passes 3 and 1.
  if (tmpl)
    copy_cell(cell, tmpl, row - trow, col - tcol);
  // Transpose passes 0 here, so its cells keep whatever copy_cell gave them.
  if (has_value) {
    cell->value = value == 0.0 ? 0.0 : value;  // no "-0" from an inverted matrix
    cell->flags |= CELL_VALID;
  }
  cell->flags = (cell->flags & ~CELL_DELETED) | CELL_CHANGED;
  recalc_note_cell(cell);
}

void matrix_erase(const CellRect &area, const char *what) {
  undo_name_step("%s into %s", what, range_text(area.r1, area.c1, area.r2, area.c2));
  erase_to_pull(area.r1, area.c1, area.r2, area.c2);
}

void matrix_done() {
  rebind_refs();
  changed_count++;
  modified++;
  redraw_all++;
}
