// Dropping the formulas of a rectangle while keeping the values and labels they
// produced (the Remove command of the row/column menu and the "value" statement).
#include <algorithm>
#include "formula/expr.h"
#include "frontend.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// Locked cells are reported one by one and left alone; the others still lose
// their formulas. The callers take care of `modified`.
void valueize_range(int row1, int col1, int row2, int col2) {
  CellRect r = table_rect(row1, col1, row2, col2);
  for (int row = r.r1; row <= r.r2; row++)
    for (int col = r.c1, end = std::min(r.c2, table_row_cols(row) - 1); col <= end; col++) {
      Cell *cell = table.rows[row][col];
      if (!cell)
        continue;
      if (cell->flags & CELL_LOCKED) {
        show_error(" Cell %s%d is locked", column_name(col), row);
        continue;
      }
      if (cell->expr) {
        undo_note_cell(cell);
        free_expr(cell->expr);
        cell->expr = nullptr;
        cell->flags &= (uint16_t)~CELL_STREXPR;
        recalc_note_cell(cell);
      }
    }
}
