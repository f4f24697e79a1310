// Growth of the cell table: creating it at start-up, adding rows (at least doubling
// them) and columns (in steps of TABLE_GROW_STEP), widening a row's vector for a
// cell past its end, and clamping coordinates into it (check_bounds). Start with
// grow_table.
#include <algorithm>
#include <cstring>
#include "frontend.h"
#include "sheet/sheet.h"

// The row vectors are cut from a few large zeroed blocks (slot_blocks) instead of
// one allocation each, and each row is only as wide as its cells need: a vector
// holds its RowHead and the slots of columns 0..cols-1, so a tall, narrow sheet pays
// for the columns it uses, not for the table's width. Its size is a power of two,
// or the table's width and the head when that is less. A row with no vector yet
// points at row_empty, which has no slot. An outgrown vector goes to the free list
// of its size class for the next row that needs one. Rows move by swapping their
// pointers, and their widths go with them.
static Cell ***slot_blocks;  // zarnxcalloc'ed blocks, slot_block_count of them
static int slot_block_count;
enum { ROW_BLOCK_SLOTS = 1 << 20, ROW_SIZES = 11 };  // blocks of 8 MiB; vectors of 2..1023 slots
static_assert(MAX_TABLE_COLS < (1 << (ROW_SIZES - 1)), "the widest row fits the largest vector");
static_assert(sizeof(RowHead) == sizeof(Cell *), "a row's head takes one slot");
static Cell **slots_fresh, **slots_fresh_end;  // the unused rest of the newest block
// Vectors for reuse, linked through their first cell: those of 2^k slots or more,
// less than 2^(k+1), in rows_free[k].
static Cell **rows_free[ROW_SIZES];

// The head of every row without a vector: no slot.
static const RowHead row_empty_head[1] = {};
Cell **const row_empty = reinterpret_cast<Cell **>(const_cast<RowHead *>(row_empty_head + 1));

static RowHead *row_vec_head(Cell **vec) { return reinterpret_cast<RowHead *>(vec) - 1; }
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

// A zeroed block of ROW_BLOCK_SLOTS slots, kept in slot_blocks; the rest of the
// newest block is dropped (it is untouched zero pages). Failure is fatal, as for
// the cell records.
static void table_new_block() {
  slot_blocks = static_cast<Cell ***>(
      zarnxrealloc(slot_blocks, sizeof(Cell **) * size_t(slot_block_count + 1)));
  Cell **block = static_cast<Cell **>(zarnxcalloc(sizeof(Cell *) * ROW_BLOCK_SLOTS));
  if (slot_block_count > 0)
    alloc_advise_huge(block, sizeof(Cell *) * ROW_BLOCK_SLOTS);
  slot_blocks[slot_block_count++] = block;
  slots_fresh = block;
  slots_fresh_end = block + ROW_BLOCK_SLOTS;
}

// Frees every block and forgets the free vectors; every row must be empty again.
static void table_free_blocks() {
  for (int i = 0; i < slot_block_count; i++)
    zarnxfree(slot_blocks[i]);
  slot_block_count = 0;
  slots_fresh = slots_fresh_end = nullptr;
  std::fill(rows_free, rows_free + ROW_SIZES, nullptr);
}

// The size class of a vector of n slots: the largest k with 2^k <= n.
static int row_size_class(int n) { return 31 - __builtin_clz(unsigned(n)); }

// A zeroed vector of `slots` slots or more, its head set: from the free list of
// its size class, else cut from the newest block.
static Cell **row_vec_new(int slots) {
  int k = row_size_class(slots);
  Cell **vec = rows_free[k];
  if (vec && row_vec_head(vec)->slots >= slots) {
    rows_free[k] = reinterpret_cast<Cell **>(vec[0]);
    slots = row_vec_head(vec)->slots;
    std::fill(vec, vec + slots - 1, nullptr);
  } else {
    if (slots_fresh_end - slots_fresh < slots)
      table_new_block();
    vec = slots_fresh + 1;
    slots_fresh += slots;
  }
  RowHead *head = reinterpret_cast<RowHead *>(vec) - 1;
  head->slots = slots;
  head->cols = std::min(slots - 1, table.alloc_cols);
  return vec;
}

// Puts an outgrown vector on the free list of its size class.
static void row_vec_free(Cell **vec) {
  int k = row_size_class(row_vec_head(vec)->slots);
  vec[0] = reinterpret_cast<Cell *>(rows_free[k]);
  rows_free[k] = vec;
}

// The columns up to the last cell of row: where rows are filled one after the
// other (a load), the next row most often needs as many.
static int row_used_cols(int row) {
  Cell *const *vec = table.rows[row];
  int n = row_vec_cols(vec);
  while (n > 0 && !vec[n - 1])
    n--;
  return n;
}

Cell **table_row_widen(int row, int cols) {
  Cell **old = table.rows[row];
  int have = row_vec_cols(old);
  if (cols <= have || have >= table.alloc_cols)
    return old;
  if (have == 0 && row > 0)  // a row's first vector: as wide as the row above is used
    cols = std::max(cols, row_used_cols(row - 1));
  cols = std::min(cols, table.alloc_cols);
  if (have > 0 && cols < row_vec_head(old)->slots) {  // the table widened since
    row_vec_head(old)->cols = std::min(row_vec_head(old)->slots - 1, table.alloc_cols);
    return old;
  }
  // At least twice the slots, rounded up to a power of two, but no wider than the
  // table: a row that widens with the table follows its steps.
  int want = std::max(cols + 1, have > 0 ? 2 * row_vec_head(old)->slots : 2);
  int slots = std::min(1 << (32 - __builtin_clz(unsigned(want - 1))), table.alloc_cols + 1);
  Cell **vec = row_vec_new(slots);
  if (have > 0) {
    std::copy(old, old + have, vec);
    row_vec_free(old);
  }
  table.rows[row] = vec;
  return vec;
}

void table_row_shift(int row, int first, int count, int by) {
  Cell **vec = table.rows[row];
  int end = std::min(first + count, row_vec_cols(vec));  // slots from end on are empty
  while (end > first && !vec[end - 1])
    end--;
  if (end <= first)
    return;
  vec = table_row_widen(row, end + by);
  if (by > 0) {
    for (int c = end - 1; c >= first; c--)
      if ((vec[c + by] = vec[c]))
        vec[c + by]->col = int16_t(c + by);
  } else {
    for (int c = first; c < end; c++)
      if ((vec[c + by] = vec[c]))
        vec[c + by]->col = int16_t(c + by);
  }
  int keep1 = first + by, keep2 = end + by;  // the slots written, which stay
  for (int c = first; c < end; c++)
    if (c < keep1 || c >= keep2)
      vec[c] = nullptr;
}

void table_row_clear(int row, int first, int last) {
  Cell **vec = table.rows[row];
  last = std::min(last, row_vec_cols(vec) - 1);
  for (int c = std::max(first, 0); c <= last; c++)
    vec[c] = nullptr;
}

// --- per-row and per-column arrays ---

// The hidden flags and the array of row pointers (the new rows empty).
static bool table_grow_rows(int newrows) {
  int old = table.alloc_rows;
  if (!table_grow_bytes(&table.row_is_hidden, old, newrows))
    return false;
  Cell ***rows = static_cast<Cell ***>(zarnxtry_realloc(table.rows, sizeof(Cell **) * size_t(newrows)));
  if (!rows)
    return false;
  std::fill(rows + old, rows + newrows, row_empty);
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
// The arrays for newrows x newcols (the row vectors widen only as cells need);
// null when done, else the refusal to show (the table as it was, its arrays
// perhaps longer).
static const char *table_grow_to(bool add_rows, bool add_cols, int newrows, int newcols) {
  if (add_rows && !table_grow_rows(newrows))
    return "The table can't be any longer";
  if (add_cols && !table_grow_cols(newcols))
    return "The table can't be any wider";
  return nullptr;
}

int grow_table(int mode, int row, int col) {
  int newrows = table.alloc_rows, newcols = table.alloc_cols;
  bool add_rows = mode == TABLE_CREATE || mode == TABLE_ADD_ROWS || mode == TABLE_ADD_BOTH;
  bool add_cols = mode == TABLE_CREATE || mode == TABLE_ADD_COLS || mode == TABLE_ADD_BOTH;
  if (mode == TABLE_CREATE) {
    table_free_blocks();  // the cells in them are the caller's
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
  table_free_blocks();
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
