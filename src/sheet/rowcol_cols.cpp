// Column commands: opening and deleting columns and appending a copy of one.
// Columns move with their width, precision, format kind and hidden flag; cell
// records move with their slots, so formulas keep pointing at the same cells.
#include <algorithm>
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// ---- column attributes ----

static void col_attrs_move(int to, int from) {
  table.col_width[to] = table.col_width[from];
  table.col_precision[to] = table.col_precision[from];
  table.col_format[to] = table.col_format[from];
  table.col_is_hidden[to] = table.col_is_hidden[from];
}

static void col_attrs_default(int c) {
  table.col_width[c] = DEFAULT_COL_WIDTH;
  table.col_precision[c] = DEFAULT_COL_PRECISION;
  table.col_format[c] = 0;
  table.col_is_hidden[c] = 0;
}

// ---- insert ----

// The columns from col rightwards move right by n; the new columns have the default
// format and are shown, also between hidden columns.
int open_col_gaps(int col, int n) {
  if (n < 1 || col < 0)
    return 0;
  n = std::min(n, int(MAX_TABLE_COLS));  // a larger count could not fit anyway
  int moving = table.last_col - col + 1;  // columns that move; none when not positive
  int new_last = std::max(table.last_col, col) + n;
  if (new_last >= table.alloc_cols - 1 &&
      (!grow_table(TABLE_ADD_COLS, 0, new_last) || new_last >= table.alloc_cols))
    return 0;
  if (undo_recording) {  // the move first: undo restores the attributes after it
    undo_record_cols_open(col, n, moving);
    undo_record_col_attrs(col, new_last);
  }
  table.last_col = new_last;
  table.cols_all_deleted = false;
  for (int c = new_last; c >= col + n; c--)
    col_attrs_move(c, c - n);
  for (int c = col; c < col + n; c++)
    col_attrs_default(c);
  for (int r = 0; r <= table.last_row; r++) {
    table_row_shift(r, col, moving, n);
    table_row_clear(r, col, col + n - 1);
  }
  recalc_note_cols_opened(col, n);
  redraw_all++;
  modified++;
  return 1;
}

void make_col_gaps(int col, int n) { open_col_gaps(col, n); }

// ---- delete ----

// Slots col+n.. of every used row move left by n; the column attributes of the
// whole table move the same way, and the columns coming in at the right get the
// defaults.
static void cols_close(int col, int n) {
  if (undo_recording) {  // the move first: undo restores the attributes after it
    undo_record_cols_close(col, n);
    undo_record_col_attrs(col, table.alloc_cols - 1);
  }
  for (int r = 0; r <= table.last_row; r++) {
    table_row_shift(r, col + n, table.last_col - col - n + 1, -n);
    table_row_clear(r, std::max(col, table.last_col - n + 1), table.last_col);
  }
  for (int c = col; c < table.alloc_cols - n; c++)
    col_attrs_move(c, c + n);
  for (int c = table.alloc_cols - n; c < table.alloc_cols; c++)
    col_attrs_default(c);
  // The used extent always keeps column A, so it never names a column outside the
  // table (deleting every used column leaves an empty column A in it, and the
  // table notes that it holds no used column).
  table.cols_all_deleted = table.last_col - n < 0;
  table.last_col = std::max(table.last_col - n, 0);
  recalc_note_cols_closed(col, n);
}

// Refused before anything changes, so a delete with nothing to delete keeps the
// pull buffer (after every used column was deleted, none is left).
void remove_cols(int col, int n) {
  if (n < 1 || col < 0)
    return;
  int left = table.cols_all_deleted ? 0 : std::max(table.last_col - col + 1, 0);
  if (n > left) {
    show_error("Can't delete %d column%s %d columns left", n, n > 1 ? "s," : ",", left);
    return;
  }
  if (check_locked_range(0, col, table.last_row, col + n - 1)) {
    show_error("Locked cells encountered. Nothing changed");
    return;
  }
  flush_pull_buffer();
  erase_to_pull(0, col, std::max(table.last_row, 0), col + n - 1);
  cols_close(col, n);
  rebind_refs();
  redraw_all++;
  modified++;
}

// ---- append ----

// Puts the cursor on the first row of col whose cell holds a plain number.
static void cursor_to_col_number(int col) {
  cursor_row = 0;
  for (int r = 0; r <= table.last_row; r++) {
    Cell *cell = cell_peek(r, col);
    if (cell && (cell->flags & CELL_VALID) && !cell->expr) {
      cursor_row = r;
      return;
    }
  }
}

void append_col() {
  if (cursor_col < 0)
    return;
  int need = std::max(cursor_col, table.last_col) + 1;
  if (need >= table.alloc_cols &&
      (!grow_table(TABLE_ADD_COLS, 0, need) || need >= table.alloc_cols))
    return;
  int col = cursor_col + 1;
  if (!open_col_gaps(col, 1))
    return;
  cursor_col = col;
  for (int r = 0; r <= table.last_row; r++) {
    Cell *left = cell_peek(r, col - 1);  // re-read: a copy may grow the table
    if (left)
      copy_cell(lookup_cell(r, col), left, 0, 1);
  }
  cursor_to_col_number(col);
}
