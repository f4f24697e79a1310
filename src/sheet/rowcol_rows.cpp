// Row commands: opening and closing rows, insert, delete and append of rows.
// Cell records move with their rows (their row field is rewritten), so formulas keep
// pointing at the same cells; references to deleted cells are re-bound afterwards.
#include <algorithm>
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// ---- moving rows ----

// Rewrites the row field of every cell in the row vector now at index r.
static void row_renumber(int r) {
  Cell **vec = table.rows[r];
  int end = std::min(table.last_col, row_vec_cols(vec) - 1);
  for (int c = 0; c <= end; c++)
    if (vec[c])
      vec[c]->row = int32_t(r);
}

// Makes sure row `need` exists in the table; 0 when the table cannot grow that far
// (the growth has already said why).
static int rows_reserve(int need) {
  if (need < table.alloc_rows)
    return 1;
  if (!grow_table(TABLE_ADD_ROWS, need, 0))
    return 0;
  if (need < table.alloc_rows)
    return 1;
  show_error("The table can't be any longer");
  return 0;
}

// The rows from row down move down by n; the new rows take the hidden flag of the
// row that was at their place, so a row opened at a hidden row is hidden.
int open_row_gaps(int row, int n) {
  n = std::min(n, int(MAX_TABLE_ROWS));  // a larger count could not fit anyway
  int last = std::max(table.last_row, row);
  if (n < 1 || row < 0 || !rows_reserve(last + n))
    return 0;
  int new_last = last + n;
  if (undo_recording)
    undo_record_rows_open(row, n, last);
  table.last_row = new_last;
  table.rows_all_deleted = false;
  // Rows last+1..new_last lie beyond the used extent, so they are empty: rotate
  // those vectors up to row.
  std::rotate(table.rows + row, table.rows + last + 1, table.rows + new_last + 1);
  char hidden = table.row_is_hidden[row];
  for (int r = new_last; r >= row + n; r--) {
    table.row_is_hidden[r] = table.row_is_hidden[r - n];
    row_renumber(r);
  }
  for (int r = row; r < row + n; r++)
    table.row_is_hidden[r] = hidden;
  recalc_note_rows_opened(row, n);
  redraw_all++;
  modified++;
  return 1;
}

// Closes rows first..first+n-1, as n single removes from the bottom up would: their
// cells go to the pull buffer, the rows below move up, and the rows that come in at
// the bottom of the table are empty and visible (motion relies on a visible last row).
static void rows_close(int first, int n) {
  n = std::min(n, int(MAX_TABLE_ROWS));
  int last = std::min(first + n - 1, table.last_row);
  if (first < 0 || last < first)
    return;
  int k = last - first + 1;
  for (int r = first; r <= last; r++)
    for (int c = 0, end_col = std::min(table.last_col, table_row_cols(r) - 1); c <= end_col; c++)
      if (Cell *cell = table.rows[r][c]) {
        delete_cell(cell);
        table.rows[r][c] = nullptr;
      }
  if (undo_recording)
    undo_record_rows_close(first, k);
  int end = table.alloc_rows;
  std::rotate(table.rows + first, table.rows + first + k, table.rows + end);
  std::copy(table.row_is_hidden + first + k, table.row_is_hidden + end,
            table.row_is_hidden + first);
  std::fill(table.row_is_hidden + end - k, table.row_is_hidden + end, 0);
  // The used extent always keeps row 0, so it never names a row outside the table;
  // the table notes when it holds no used row.
  table.rows_all_deleted = table.last_row - k < 0;
  table.last_row = std::max(table.last_row - k, 0);
  for (int r = first; r <= table.last_row; r++)
    row_renumber(r);
  recalc_note_rows_closed(first, k);
  redraw_all += k;
  modified += k;
}

void make_row_gap(int row) { open_row_gaps(row, 1); }

void remove_row(int row) { rows_close(row, 1); }

// ---- insert and delete at the cursor ----

void insert_rows(int n) { open_row_gaps(cursor_row, n); }

// Rows below the used ones (all of them, once every used row was deleted) hold
// nothing: a delete of only such rows is refused, as for columns, and keeps the
// pull buffer.
void delete_rows(int n) {
  int first = cursor_row;
  n = std::min(n, int(MAX_TABLE_ROWS));
  if (n < 1 || first < 0 || first >= table.alloc_rows)
    return;
  int left = table.rows_all_deleted ? 0 : std::max(table.last_row - first + 1, 0);
  if (left == 0) {
    show_error("Can't delete %d row%s %d rows left", n, n > 1 ? "s," : ",", left);
    return;
  }
  int last = std::min(first + n - 1, table.alloc_rows - 1);
  if (table.last_col >= 0 && check_locked_range(first, 0, last, table.last_col)) {
    show_error("Locked cells encountered. Nothing changed");
    return;
  }
  flush_pull_buffer();
  if (table.last_col >= 0)
    erase_to_pull(first, 0, last, table.last_col);
  rows_close(first, last - first + 1);
  rebind_refs();
}

// ---- append ----

// Puts the cursor on the first column of row whose cell holds a plain number.
static void cursor_to_row_number(int row) {
  cursor_col = 0;
  for (int c = 0, end = std::min(table.last_col, table_row_cols(row) - 1); c <= end; c++) {
    Cell *cell = table.rows[row][c];
    if (cell && (cell->flags & CELL_VALID) && !cell->expr) {
      cursor_col = c;
      return;
    }
  }
}

void append_row() {
  if (cursor_row < 0 || !rows_reserve(std::max(cursor_row, table.last_row) + 1))
    return;
  int row = cursor_row + 1;
  if (!open_row_gaps(row, 1))
    return;
  cursor_row = row;
  for (int c = 0; c <= table.last_col; c++) {
    Cell *above = cell_peek(row - 1, c);  // re-read: a copy may grow the table
    if (above)
      copy_cell(lookup_cell(row, c), above, 1, 0);
  }
  cursor_to_row_number(row);
}
