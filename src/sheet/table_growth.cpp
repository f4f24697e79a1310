// Growth of the cell table: creating it at start-up, adding rows and columns in
// steps of TABLE_GROW_STEP, and clamping coordinates into it (check_bounds).
#include <algorithm>
#include <cstring>
#include "frontend.h"
#include "sheet/sheet.h"

// Every array is resized with zarnxtry_realloc: when memory runs out the growth is
// refused like one past the table's limits, and the program goes on. The row
// vectors made or widened before the failure are given back; a smaller array that
// did grow is only longer than alloc_rows or alloc_cols say, which nothing reads,
// and the next growth starts again from those counts.

// Resizes a byte array from old_n to new_n entries, zeroing the new part; false
// (the array unchanged) without memory.
static bool table_grow_bytes(char **array, int old_n, int new_n) {
  char *grown = static_cast<char *>(zarnxtry_realloc(*array, size_t(new_n)));
  if (!grown)
    return false;
  memset(grown + old_n, 0, size_t(new_n - old_n));
  *array = grown;
  return true;
}

// Resizes an int array from old_n to new_n entries, filling the new part with fill.
static bool table_grow_ints(int **array, int old_n, int new_n, int fill) {
  int *grown = static_cast<int *>(zarnxtry_realloc(*array, sizeof(int) * size_t(new_n)));
  if (!grown)
    return false;
  std::fill(grown + old_n, grown + new_n, fill);
  *array = grown;
  return true;
}

// Resizes a vector of Cell pointers, the new entries null.
static bool table_grow_slots(Cell ***slots, int old_n, int new_n) {
  Cell **grown = static_cast<Cell **>(zarnxtry_realloc(*slots, sizeof(Cell *) * size_t(new_n)));
  if (!grown)
    return false;
  std::fill(grown + old_n, grown + new_n, nullptr);
  *slots = grown;
  return true;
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

// The per-row arrays: the hidden flags and the vector of row pointers.
static bool table_grow_rows(int newrows) {
  int old = table.alloc_rows;
  if (!table_grow_bytes(&table.row_is_hidden, old, newrows))
    return false;
  Cell ***rows = static_cast<Cell ***>(zarnxtry_realloc(table.rows, sizeof(Cell **) * size_t(newrows)));
  if (!rows)
    return false;
  std::fill(rows + old, rows + newrows, nullptr);
  table.rows = rows;
  return true;
}

// The per-column arrays and every existing row vector.
static bool table_grow_cols(int newcols) {
  int old = table.alloc_cols;
  if (!table_grow_ints(&table.col_width, old, newcols, DEFAULT_COL_WIDTH) ||
      !table_grow_ints(&table.col_precision, old, newcols, DEFAULT_COL_PRECISION) ||
      !table_grow_ints(&table.col_format, old, newcols, 0) ||
      !table_grow_bytes(&table.col_is_hidden, old, newcols))
    return false;
  for (int r = 0; r < table.alloc_rows; r++) {
    if (table_grow_slots(&table.rows[r], old, newcols))
      continue;
    // Give back what the rows before took, or nothing else could be had either.
    while (r-- > 0)
      if (Cell **shrunk = static_cast<Cell **>(zarnxtry_realloc(table.rows[r], sizeof(Cell *) * size_t(old))))
        table.rows[r] = shrunk;
    return false;
  }
  return true;
}

// A vector for every new row; on failure those made are released again.
static bool table_add_row_vectors(int oldrows, int newrows, int newcols) {
  for (int r = oldrows; r < newrows; r++) {
    if (table_grow_slots(&table.rows[r], 0, newcols))
      continue;
    while (r-- > oldrows) {
      zarnxfree(table.rows[r]);
      table.rows[r] = nullptr;
    }
    return false;
  }
  return true;
}

// Every limit is checked before anything is resized, and alloc_rows and alloc_cols
// change only at the end, so a refused growth leaves the table as it was.
int grow_table(int mode, int row, int col) {
  int newrows = table.alloc_rows, newcols = table.alloc_cols;
  bool add_rows = mode == TABLE_CREATE || mode == TABLE_ADD_ROWS || mode == TABLE_ADD_BOTH;
  bool add_cols = mode == TABLE_CREATE || mode == TABLE_ADD_COLS || mode == TABLE_ADD_BOTH;
  if (mode == TABLE_CREATE)
    table.alloc_rows = table.alloc_cols = 0;
  if (mode == TABLE_ADD_COLS && (table.alloc_cols >= MAX_TABLE_COLS || col >= MAX_TABLE_COLS)) {
    sheet_refusals++;
    show_error("The table can't be any wider");
    return 0;
  }
  if (add_rows && (newrows = table_new_rows(mode, row)) == 0) {
    sheet_refusals++;
    show_error("The table can't be any longer");
    return 0;
  }
  if (add_cols)
    newcols = table_new_cols(mode, col);
  int oldrows = table.alloc_rows;
  if (add_rows && !table_grow_rows(newrows)) {
    sheet_refusals++;
    show_error("The table can't be any longer");
    return 0;
  }
  if (add_cols && !table_grow_cols(newcols)) {
    sheet_refusals++;
    show_error("The table can't be any wider");
    return 0;
  }
  if (!table_add_row_vectors(oldrows, newrows, newcols)) {
    sheet_refusals++;
    show_error("The table can't be any longer");
    return 0;
  }
  redraw_all++;
  table.alloc_rows = newrows;
  table.alloc_cols = newcols;
  recalc_note_layout();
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
