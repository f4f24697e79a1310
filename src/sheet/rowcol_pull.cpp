// The pull buffer's two ends: moving the cells of a rectangle into it, and pulling
// its rows or columns back into the sheet at the cursor.
#include <algorithm>
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"

// ---- into the pull buffer ----

void erase_to_pull(int row1, int col1, int row2, int col2) {
  CellRect r = table_rect(row1, col1, row2, col2);
  for (int row = r.r1; row <= r.r2; row++)
    for (int col = r.c1, end = std::min(r.c2, table_row_cols(row) - 1); col <= end; col++) {
      Cell *cell = table.rows[row][col];
      if (cell && !(cell->flags & CELL_LOCKED)) {
        delete_cell(cell);
        table.rows[row][col] = nullptr;
      }
    }
}

// ---- out of the pull buffer ----

// Smallest and largest coordinates among the cells of the (non-empty) pull buffer.
static CellRect pull_extent() {
  const Cell *newest = pull_buffer_newest();
  CellRect e = {newest->row, newest->col, newest->row, newest->col};
  for (int i = 0; i < pull_buffer.n; i++) {
    const Cell *p = pull_buffer.cells[i];
    e.r1 = std::min<int>(e.r1, p->row);
    e.r2 = std::max<int>(e.r2, p->row);
    e.c1 = std::min<int>(e.c1, p->col);
    e.c2 = std::max<int>(e.c2, p->col);
  }
  return e;
}

// Copies every cell of the pull buffer into the table, moved by the offsets. The
// copies lose the deleted mark (and delete_cell already took the lock away). The
// buffer keeps its cells, so the same rows or columns can be pulled again. Newest
// first: where two cells of the buffer land on one slot, the oldest one stays.
static void pull_buffer_copy(int drow, int dcol) {
  redraw_all++;
  modified++;
  for (int i = pull_buffer.n - 1; i >= 0; i--) {
    const Cell *p = pull_buffer.cells[i];
    Cell *dst = lookup_cell(p->row + drow, p->col + dcol);
    clear_cell(dst);
    copy_cell(dst, p, drow, dcol);
    dst->flags = (uint16_t)(p->flags & ~CELL_DELETED);
    recalc_note_cell(dst);
  }
}

// When no room can be made the pull stops: copying anyway would overwrite cells.
void pull_rows() {
  if (!pull_buffer.n) {
    show_error("No data to pull");
    return;
  }
  CellRect e = pull_extent();
  if (!open_row_gaps(cursor_row, e.r2 - e.r1 + 1))
    return;
  pull_buffer_copy(cursor_row - e.r1, 0);
}

void pull_cols() {
  if (!pull_buffer.n) {
    show_error("No data to pull");
    return;
  }
  CellRect e = pull_extent();
  if (!open_col_gaps(cursor_col, e.c2 - e.c1 + 1))
    return;
  pull_buffer_copy(0, cursor_col - e.c1);
}
