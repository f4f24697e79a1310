// Growth of the cell table: creating it at start-up, adding rows (at least doubling
// them) and columns (in steps of TABLE_GROW_STEP), and clamping coordinates into it
// (check_bounds). Start with grow_table.
#include <algorithm>
#include <cstring>
#include "frontend.h"
#include "sheet/sheet.h"

// The row vectors are cut from a few large zeroed blocks (slot_blocks) instead of
// one allocation each: a fresh block is zero pages the kernel hands out only when
// touched, so the rows a doubling adds cost nothing until a cell is made in them,
// and a row carries no allocation header. Rows move by swapping their pointers,
// which stay inside these blocks. Widening the table lays every row out afresh in
// one new block and frees the old ones.
static Cell ***slot_blocks;  // zarnxtry_calloc'ed blocks, slot_block_count of them
static int slot_block_count;

// Every per-row and per-column array is resized with zarnxtry_realloc: when memory
// runs out the growth is refused like one past the table's limits, and the program
// goes on. A smaller array that did grow is only longer than alloc_rows or
// alloc_cols say, which nothing reads, and the next growth starts again from those
// counts.

// --- arrays ---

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

// --- sizes ---

// The row count after growth toward row, with newcols columns: at least double
// the rows, capped at MAX_TABLE_ROWS and at MAX_TABLE_SLOTS in all; 0 when the
// table cannot get that long.
static int table_new_rows(int mode, int row, int newcols) {
  long cap = std::min(long(MAX_TABLE_ROWS), long(MAX_TABLE_SLOTS) / newcols);
  if (mode == TABLE_CREATE)
    return int(std::min(long(std::max(screen_lines - 4, 100)), cap));
  if (row >= cap)
    return 0;
  long n = std::max(long(row) + TABLE_GROW_STEP, 2 * long(table.alloc_rows));
  return int(std::min(n, cap));
}

// The column count after growth toward col (and row, when rows grow too), capped
// at MAX_TABLE_COLS and at MAX_TABLE_SLOTS in all; 0 when the table cannot get
// that wide.
static int table_new_cols(int mode, int row, int col) {
  if (mode == TABLE_CREATE)
    return std::min(std::max((screen_cols - 4) / 10, 30), int(MAX_TABLE_COLS));
  long wanted = mode == TABLE_ADD_BOTH ? std::min(long(row) + 1, long(MAX_TABLE_ROWS)) : 0;
  long rows = std::max({long(table.alloc_rows), wanted, 1L});
  long cap = std::min(long(MAX_TABLE_COLS), long(MAX_TABLE_SLOTS) / rows);
  if (col >= MAX_TABLE_COLS)
    return MAX_TABLE_COLS <= cap ? MAX_TABLE_COLS : 0;
  if (col >= cap)
    return 0;
  int n = table.alloc_cols < col ? col + TABLE_GROW_STEP : table.alloc_cols + TABLE_GROW_STEP;
  return int(std::min(long(n), cap));
}

// --- the row vectors ---

// A zeroed block of n slots, kept in slot_blocks; null without memory.
static Cell **table_new_block(long n) {
  Cell ***list = static_cast<Cell ***>(
      zarnxtry_realloc(slot_blocks, sizeof(Cell **) * size_t(slot_block_count + 1)));
  if (!list)
    return nullptr;
  slot_blocks = list;
  Cell **block = static_cast<Cell **>(zarnxtry_calloc(sizeof(Cell *) * size_t(n > 0 ? n : 1)));
  if (block)
    slot_blocks[slot_block_count++] = block;
  return block;
}

// Frees every block but the newest `keep` ones.
static void table_free_blocks(int keep) {
  int drop = slot_block_count - keep;
  for (int i = 0; i < drop; i++)
    zarnxfree(slot_blocks[i]);
  if (keep > 0)
    memmove(slot_blocks, slot_blocks + drop, sizeof(Cell **) * size_t(keep));
  slot_block_count = keep;
}

// Whether the row vector of width n holds a cell. Rows that never held one are
// zero pages, which reading does not make the kernel hand out.
static bool table_row_used(Cell *const *vec, int n) {
  for (int c = 0; c < n; c++)
    if (vec[c])
      return true;
  return false;
}

// Lays rows 0..oldrows-1 out in a new block of newrows vectors of newcols slots,
// the rows from oldrows on empty; false (nothing changed) without memory.
static bool table_relayout(int oldrows, int newrows, int newcols) {
  Cell **block = table_new_block(long(newrows) * newcols);
  if (!block)
    return false;
  for (int r = 0; r < newrows; r++) {
    Cell **vec = block + long(r) * newcols;
    if (r < oldrows && table_row_used(table.rows[r], table.alloc_cols))
      memcpy(vec, table.rows[r], sizeof(Cell *) * size_t(table.alloc_cols));
    table.rows[r] = vec;
  }
  table_free_blocks(1);
  return true;
}

// Vectors for the new rows oldrows..newrows-1 at the present width.
static bool table_add_row_vectors(int oldrows, int newrows) {
  Cell **block = table_new_block(long(newrows - oldrows) * table.alloc_cols);
  if (!block)
    return false;
  for (int r = oldrows; r < newrows; r++)
    table.rows[r] = block + long(r - oldrows) * table.alloc_cols;
  return true;
}

// --- per-row and per-column arrays ---

// The hidden flags and the array of row pointers (the new entries null).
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

// The per-column arrays.
static bool table_grow_cols(int newcols) {
  int old = table.alloc_cols;
  return table_grow_ints(&table.col_width, old, newcols, DEFAULT_COL_WIDTH) &&
         table_grow_ints(&table.col_precision, old, newcols, DEFAULT_COL_PRECISION) &&
         table_grow_ints(&table.col_format, old, newcols, 0) &&
         table_grow_bytes(&table.col_is_hidden, old, newcols);
}

// --- growth ---

// A refused growth: counted (sheet_refusals) and said; 0 for grow_table to return.
static int table_refuse(const char *message) {
  sheet_refusals++;
  show_error("%s", message);
  return 0;
}

// Every limit is checked before anything is resized, and alloc_rows and alloc_cols
// change only at the end, so a refused growth leaves the table as it was.
// The arrays and row vectors for newrows x newcols; null when done, else the
// refusal to show (the table as it was, its arrays perhaps longer).
static const char *table_grow_to(bool add_rows, bool add_cols, int newrows, int newcols) {
  int oldrows = table.alloc_rows;
  if (add_rows && !table_grow_rows(newrows))
    return "The table can't be any longer";
  if (add_cols && !table_grow_cols(newcols))
    return "The table can't be any wider";
  bool wider = newcols != table.alloc_cols;
  if (!(wider ? table_relayout(oldrows, newrows, newcols) : table_add_row_vectors(oldrows, newrows)))
    return wider ? "The table can't be any wider" : "The table can't be any longer";
  return nullptr;
}

int grow_table(int mode, int row, int col) {
  int newrows = table.alloc_rows, newcols = table.alloc_cols;
  bool add_rows = mode == TABLE_CREATE || mode == TABLE_ADD_ROWS || mode == TABLE_ADD_BOTH;
  bool add_cols = mode == TABLE_CREATE || mode == TABLE_ADD_COLS || mode == TABLE_ADD_BOTH;
  if (mode == TABLE_CREATE) {
    table_free_blocks(0);  // the cells in them are the caller's
    table.alloc_rows = table.alloc_cols = 0;
  }
  if (mode == TABLE_ADD_COLS && (table.alloc_cols >= MAX_TABLE_COLS || col >= MAX_TABLE_COLS))
    return table_refuse("The table can't be any wider");
  if (add_cols && (newcols = table_new_cols(mode, row, col)) == 0)
    return table_refuse("The table can't be any wider");
  if (add_rows && (newrows = table_new_rows(mode, row, newcols)) == 0)
    return table_refuse("The table can't be any longer");
  const char *refused = table_grow_to(add_rows, add_cols, newrows, newcols);
  // Without the memory to double, the rows the request needs may still be had.
  int needed = std::max(row + 1, table.alloc_rows);
  if (refused && add_rows && mode != TABLE_CREATE && newrows > needed) {
    newrows = needed;
    refused = table_grow_to(add_rows, add_cols, newrows, newcols);
  }
  if (refused)
    return table_refuse(refused);
  redraw_all++;
  table.alloc_rows = newrows;
  table.alloc_cols = newcols;
  recalc_note_table_grown();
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

void table_release() {
  table_free_blocks(0);
  if (slot_blocks)
    zarnxfree(slot_blocks);
  slot_blocks = nullptr;
  void *arrays[] = {table.rows, table.row_is_hidden, table.col_is_hidden,
                    table.col_width, table.col_precision, table.col_format};
  for (void *a : arrays)
    if (a)
      zarnxfree(a);
  table = CellTable{};
}
