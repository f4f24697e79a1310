// Growth of the cell table: creating it at start-up, adding rows and columns in
// steps of TABLE_GROW_STEP, and clamping coordinates into it (check_bounds).
#include <algorithm>
#include <cstring>
#include "frontend.h"
#include "sheet/sheet.h"

// Resizes a byte array from old_n to new_n entries, zeroing the new part.
static char *table_grow_bytes(char *array, int old_n, int new_n) {
  array = static_cast<char *>(zarnxrealloc(array, new_n));
  memset(array + old_n, 0, new_n - old_n);
  return array;
}

// Resizes an int array from old_n to new_n entries, filling the new part with fill.
static int *table_grow_ints(int *array, int old_n, int new_n, int fill) {
  array = static_cast<int *>(zarnxrealloc(array, sizeof(int) * new_n));
  std::fill(array + old_n, array + new_n, fill);
  return array;
}

// Resizes a vector of Cell pointers, the new entries null.
static Cell **table_grow_slots(Cell **slots, int old_n, int new_n) {
  slots = static_cast<Cell **>(zarnxrealloc(slots, sizeof(Cell *) * new_n));
  std::fill(slots + old_n, slots + new_n, nullptr);
  return slots;
}

// The row count after growth toward row; 0 when the table cannot get that long.
static int table_new_rows(int mode, int row) {
  if (mode == TABLE_CREATE)
    return std::min(std::max(screen_lines - 4, 100), int(MAX_TABLE_ROWS));
  if (row >= MAX_TABLE_ROWS || table.alloc_rows >= MAX_TABLE_ROWS)
    return 0;
  int n = table.alloc_rows < row ? row + TABLE_GROW_STEP : table.alloc_rows + TABLE_GROW_STEP;
  return std::min(n, int(MAX_TABLE_ROWS));
}

// The column count after growth toward col, capped at MAX_TABLE_COLS.
static int table_new_cols(int mode, int col) {
  if (mode == TABLE_CREATE)
    return std::min(std::max((screen_cols - 4) / 10, 30), int(MAX_TABLE_COLS));
  if (col >= MAX_TABLE_COLS)
    return MAX_TABLE_COLS;
  int n = table.alloc_cols < col ? col + TABLE_GROW_STEP : table.alloc_cols + TABLE_GROW_STEP;
  return std::min(n, int(MAX_TABLE_COLS));
}

static void table_grow_rows(int newrows) {
  int old = table.alloc_rows;
  table.row_is_hidden = table_grow_bytes(table.row_is_hidden, old, newrows);
  table.rows = static_cast<Cell ***>(zarnxrealloc(table.rows, sizeof(Cell **) * newrows));
  std::fill(table.rows + old, table.rows + newrows, nullptr);
}

static void table_grow_cols(int newcols) {
  int old = table.alloc_cols;
  table.col_width = table_grow_ints(table.col_width, old, newcols, DEFAULT_COL_WIDTH);
  table.col_precision = table_grow_ints(table.col_precision, old, newcols, DEFAULT_COL_PRECISION);
  table.col_format = table_grow_ints(table.col_format, old, newcols, 0);
  table.col_is_hidden = table_grow_bytes(table.col_is_hidden, old, newcols);
  for (int r = 0; r < table.alloc_rows; r++)
    table.rows[r] = table_grow_slots(table.rows[r], old, newcols);
}

// Every limit is checked before anything is resized, so a refused growth leaves the
// table exactly as it was. alloc_rows and alloc_cols change only at the end.
int grow_table(int mode, int row, int col) {
  int newrows = table.alloc_rows, newcols = table.alloc_cols;
  bool add_rows = mode == TABLE_CREATE || mode == TABLE_ADD_ROWS || mode == TABLE_ADD_BOTH;
  bool add_cols = mode == TABLE_CREATE || mode == TABLE_ADD_COLS || mode == TABLE_ADD_BOTH;
  if (mode == TABLE_CREATE)
    table.alloc_rows = table.alloc_cols = 0;
  if (mode == TABLE_ADD_COLS && (table.alloc_cols >= MAX_TABLE_COLS || col >= MAX_TABLE_COLS)) {
    show_error("The table can't be any wider");
    return 0;
  }
  if (add_rows && (newrows = table_new_rows(mode, row)) == 0) {
    show_error("The table can't be any longer");
    return 0;
  }
  if (add_cols)
    newcols = table_new_cols(mode, col);
  int oldrows = table.alloc_rows;
  if (add_rows)
    table_grow_rows(newrows);
  if (add_cols)
    table_grow_cols(newcols);
  for (int r = oldrows; r < newrows; r++)
    table.rows[r] = table_grow_slots(nullptr, 0, newcols);
  redraw_all++;
  table.alloc_rows = newrows;
  table.alloc_cols = newcols;
  return 1;
}

void check_bounds(int *row, int *col) {
  if (*row < 0)
    *row = 0;
  if (*col < 0)
    *col = 0;
  if (*row >= table.alloc_rows) {
    if (*col < table.alloc_cols) {
      if (!grow_table(TABLE_ADD_ROWS, *row, 0))
        *row = table.alloc_rows - 1;
    } else if (!grow_table(TABLE_ADD_BOTH, *row, *col)) {
      *row = table.alloc_rows - 1;
      *col = table.alloc_cols - 1;
    }
  } else if (*col >= table.alloc_cols) {
    if (!grow_table(TABLE_ADD_COLS, 0, *col))
      *col = table.alloc_cols - 1;
  }
  if (*col >= table.alloc_cols)
    *col = table.alloc_cols - 1;
}
