// The sheet the command and undo benchmarks work on: rows x cols cells, numbers,
// and in the last column a formula adding the row's first two cells. Built
// directly, with no undo history and no recalculation.
#pragma once
#include "formula/expr.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

inline void bench_sum_rows_sheet(int rows, int cols) {
  reset_sheet();
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < cols - 1; c++) {
      Cell *cell = lookup_cell(r, c);
      cell->value = r + c;
      cell->flags |= CELL_VALID;
    }
    ExprNode *sum = new_node(OP_ADD, new_ref_node(OP_REF, CellRef{0, lookup_cell(r, 0)}),
                             new_ref_node(OP_REF, CellRef{0, lookup_cell(r, 1)}));
    lookup_cell(r, cols - 1)->expr = sum;
  }
}
