// The cell table: cell records, the growable grid that holds them, per-row and
// per-column attributes, change counters, the pull buffer and the checked allocator.
// Also the row, column and range commands that rearrange cells.
#pragma once
#include <cstddef>
#include <cstdint>

struct ExprNode;

// Flag bits of Cell::flags (only the low byte is used).
enum : uint16_t {
  CELL_VALID = 0x01,    // holds a numeric value
  CELL_CHANGED = 0x02,  // contents changed since the display last drew it
  CELL_STREXPR = 0x04,  // expr is a string expression; label holds its last result
  CELL_LEFT = 0x08,     // label left-aligned
  CELL_DELETED = 0x10,  // sits in the pull buffer
  CELL_LOCKED = 0x20,   // refused by commands that change cells
  CELL_CENTRE = 0x40,   // label centred (neither LEFT nor CENTRE: right-aligned)
};

// Evaluation error states, kept in Cell::error and in eval_error.
enum { EVAL_OK = 0, EVAL_ERROR = 1, EVAL_INVALID = 2 };

// One record per non-empty slot; allocated with zarnxmalloc and recycled through
// free_cells, never returned to the heap. Formulas point at these records, so a
// record follows its cell when rows and columns move.
//
// Every cell of every sheet pays for each byte here (and a fresh load for the
// pages they fill), so the record is 32 bytes: what most cells never have lives
// elsewhere, found through a bit of the record (the picture format in a side
// table, the undo step's mark in the step), and the small fields share one word.
struct Cell {
  double value;    // numeric value, 0 when none
  char *label;     // owned label text or null; for a string expression its last result
  union {
    ExprNode *expr;    // owned formula or null
    Cell *next_free;   // in free_cells only: the next record there
  };
  int32_t row;
  uint16_t flags;  // CELL_* bits
  int16_t col : 11;        // slot at which the record currently sits (with row)
  uint16_t error : 2;      // EVAL_* of the last recalculation
  // Bookkeeping, never copied with the contents:
  uint16_t has_format : 1;   // cell_format finds a picture format string
  uint16_t undo_marked : 1;  // the open undo step holds this cell's before-image
  uint16_t undo_stray : 1;   // made while no step was recorded (see undo_adopt)
};
static_assert(sizeof(Cell) == 32, "a cell record is 32 bytes");

enum { TABLE_CREATE = 1, TABLE_ADD_ROWS = 2, TABLE_ADD_COLS = 3, TABLE_ADD_BOTH = 4 };
enum {
  DEFAULT_COL_WIDTH = 10,
  DEFAULT_COL_PRECISION = 2,
  MAX_TABLE_COLS = 702,       // columns A..ZZ
  MAX_TABLE_ROWS = 1 << 24,   // rows 0..16777215
  // Places of the allocated table in all (rows x columns): the recalculation index
  // numbers them in 32 bits. 64 columns reach the last row; all 702 row 1529545.
  // A row vector takes slots only for the columns its cells need.
  MAX_TABLE_SLOTS = 1 << 30,
  TABLE_GROW_STEP = 30,       // columns (and rows at least) added beyond a request
};

// Whether a type holds every row number and every count of rows: each place that
// stores a row asserts it of its field, so that none is left narrower.
template <typename T>
constexpr bool holds_rows = T(MAX_TABLE_ROWS) == MAX_TABLE_ROWS && T(-1) < T(0);
template <typename T>
constexpr bool holds_cols = T(MAX_TABLE_COLS) == MAX_TABLE_COLS;
// The column is a bit-field: its width is checked by storing the last column.
constexpr bool cell_holds_cols() {
  Cell cell{};
  cell.col = MAX_TABLE_COLS - 1;
  return cell.col == MAX_TABLE_COLS - 1 && (cell.col = -1) == -1;
}
static_assert(holds_rows<decltype(Cell::row)> && cell_holds_cols());

// The one table. Callers read and write these items directly; a slot is read with
// cell_peek, or directly (table.rows[r][c]) by a loop over a part known to lie
// inside the row's vector (c < table_row_cols(r)), when no cell must be created.
// Each row vector is only as wide as the cells put in it need (at most alloc_cols):
// every slot past its end is empty. A cell is put past it through table_row_widen.
// Pointers to a row vector or to the per-column arrays are invalidated by
// grow_table and table_row_widen.
struct CellTable {
  Cell ***rows;         // alloc_rows row vectors, each of table_row_cols(r) slots
  int alloc_rows, alloc_cols;  // alloc_cols: the table's width, numbering places
  int last_row, last_col;  // used extent (includes A0)
  // A delete removed every used row / column: the extent holds none, although
  // last_row / last_col stay 0 so that no loop over the extent leaves the table.
  // Creating a cell or opening rows / columns clears them.
  bool rows_all_deleted, cols_all_deleted;
  char *row_is_hidden;  // alloc_rows bytes, 1 = hidden
  char *col_is_hidden;  // alloc_cols bytes
  int *col_width;       // characters, default 10
  int *col_precision;   // digits after the point, default 2
  int *col_format;      // format kind of the column (format/format.h)
};
extern CellTable table;

// The head of a row vector, in the slot before its first cell.
struct RowHead {
  int32_t cols;   // slots for cells: columns 0..cols-1 (at most alloc_cols)
  int32_t slots;  // size of the vector's memory in slots, the head included
};
// A row vector's slots for cells; the row of no cell has none (row_empty).
inline int row_vec_cols(Cell *const *vec) { return reinterpret_cast<const RowHead *>(vec)[-1].cols; }
inline int table_row_cols(int row) { return row_vec_cols(table.rows[row]); }
// The vector of every row that never needed slots; it has none and is never written.
extern Cell **const row_empty;
// Row's vector with slots for columns 0..cols-1 at least (cols capped at
// alloc_cols): at least twice its slots when it must grow, the cells copied.
Cell **table_row_widen(int row, int cols);
// Moves slots first..first+count-1 of row by `by` columns (negative: to the left),
// renumbering the cells; the slots they leave are emptied. The vector widens for a
// cell moved past its end; the caller has made the table wide enough.
void table_row_shift(int row, int first, int count, int by);
// Empties the slots first..last of row that its vector has.
void table_row_clear(int row, int first, int last);


extern Cell *free_cells;   // records ready for reuse, linked through next_free
// Cells removed by the last delete, oldest first (cells[n - 1] is the newest). They
// keep their contents and coordinates; the array is the checked allocator's.
struct PullBuffer {
  Cell **cells;
  int n, cap;
};
extern PullBuffer pull_buffer;
extern int modified;       // non-zero: unsaved changes
extern int changed_count;  // cell contents changed: recalculation pending
extern int redraw_all;     // non-zero: the display must redraw everything
// Changes the table refused, from start-up: a growth past its limits or beyond the
// memory, cells a copy dropped past its edge (plexa-batch's exit status).
extern int sheet_refusals;
// Character size of the window; grow_table(TABLE_CREATE) sizes the table from it.
// The window program sets them; they default to 80 x 26.
extern int screen_lines, screen_cols;

// --- cells and the table ---
// The cell at (row, col), created when the slot is empty; the coordinates are first
// clamped into the table by check_bounds (which may grow it). Never null.
Cell *cell_create_at(int row, int col);
// The common case, an existing cell inside the table, costs two array reads and
// the row's width, which sits beside its first slots.
inline Cell *lookup_cell(int row, int col) {
  if (unsigned(row) < unsigned(table.alloc_rows)) {
    Cell *const *vec = table.rows[row];
    if (unsigned(col) < unsigned(row_vec_cols(vec)))
      if (Cell *cell = vec[col])
        return cell;
  }
  return cell_create_at(row, col);
}
// The cell at (row, col) without creating one: null for an empty slot and for a
// slot outside the table (also before the table exists). Never grows the table.
inline Cell *cell_peek(int row, int col) {
  if (unsigned(row) < unsigned(table.alloc_rows)) {
    Cell *const *vec = table.rows[row];
    if (unsigned(col) < unsigned(row_vec_cols(vec)))
      return vec[col];
  }
  return nullptr;
}
// A record whose contents are freed goes back for reuse; the next one to reuse.
inline void cell_recycle(Cell *cell) {
  cell->next_free = free_cells;
  free_cells = cell;
}
Cell *cell_reuse();  // null when free_cells is empty
void pull_buffer_push(Cell *cell);
inline Cell *pull_buffer_newest() { return pull_buffer.n ? pull_buffer.cells[pull_buffer.n - 1] : nullptr; }
// Takes the cell out of the pull buffer (searched from the newest); false when absent.
bool pull_buffer_remove(Cell *cell);
void check_bounds(int *row, int *col);
int grow_table(int mode, int row, int col);
// Frees the table's arrays (not the cells in it) and leaves it empty, not created.
void table_release();
void clear_cell(Cell *cell);
void set_label(Cell *cell, const char *text, int align);
void copy_cell(Cell *dst, const Cell *src, int drow, int dcol);

// --- picture formats of cells (cell_format.cpp) ---
// Few cells have one, so the strings live in a table keyed by the record: the
// record's has_format bit says whether to look. A record keeps its format when it
// moves; whoever frees a record's contents frees its format (cell_set_format null).
const char *cell_format_find(const Cell *cell);
// The cell's picture format string, or null.
inline const char *cell_format(const Cell *cell) { return cell->has_format ? cell_format_find(cell) : nullptr; }
// Gives the cell format (owned, from zarnxmalloc; null for none), freeing the old one.
void cell_set_format(Cell *cell, char *format);
// The cell's format handed to the caller, the cell left without one.
char *cell_take_format(Cell *cell);
// Formats held in all (for the tests of the table's consistency).
long cell_format_count();
void delete_cell(Cell *cell);
void flush_pull_buffer();
void erase_database();
void rebind_refs();
int check_locked_cell(int row, int col);
int check_locked_range(int row1, int col1, int row2, int col2);
const char *column_name(int col);  // static buffer, overwritten by the next call

// --- what recalculation must hear about (formula/recalc_index.cpp) ---
// Every change to what a formula can read goes through one of these, after the
// change: the cell's value, label, error, flags or formula changed; the cell got
// a new formula; or cells moved, left the table or the table grew.
void recalc_note_cell(Cell *cell);
// The cell is about to leave its place, which is then empty.
void recalc_note_cell_leaving(Cell *cell);
void recalc_note_formula(Cell *cell);
void recalc_note_layout();
// The table grew: no cell moved or left it.
void recalc_note_table_grown();
// n rows (columns) were opened at row (col); those from there moved by n.
void recalc_note_rows_opened(int row, int n);
void recalc_note_cols_opened(int col, int n);
// The cell leaves the table for the pull buffer (its slot is emptied next).
void recalc_note_deleted(Cell *cell);
// n rows (columns) at row (col) were closed; those after them moved back by n.
void recalc_note_rows_closed(int row, int n);
void recalc_note_cols_closed(int col, int n);
// The formula cells that may point at records deleted since the last rebind, each
// once and each in its slot, or null when that is not known (every formula may).
// rebind_refs re-resolves them and then calls recalc_rebind_done.
Cell *const *recalc_rebind_targets(long *count);
void recalc_rebind_done();

// --- checked allocator ---
// Every block carries an 8-byte header holding ALLOC_MAGIC; failures are fatal.
constexpr double ALLOC_MAGIC = 1234567890.12344;
void *zarnxmalloc(size_t size);
void *zarnxrealloc(void *ptr, size_t size);
// The same as zarnxrealloc, but null when the memory cannot be had, the block then
// left as it was: for growth that can be refused (the cell table).
void *zarnxtry_realloc(void *ptr, size_t size);
// Zeroed memory, checked as zarnxmalloc: failure is fatal.
void *zarnxcalloc(size_t size);
// Zeroed memory, or null when it cannot be had. A large block comes straight from
// the kernel, whose pages take memory only when first written.
void *zarnxtry_calloc(size_t size);
void zarnxfree(void *ptr);
char *zarnxstrdup(const char *text);  // copy of text from zarnxmalloc
// Asks the kernel to back the whole 2 MiB pages inside a large block with huge pages
// where it gives them: one fault per 2 MiB instead of per 4 KiB. Only advice:
// nothing changes when the kernel declines. For a block touched here and there; one
// filled from its start does better with alloc_prefault (a huge page costs more
// than its small ones once the kernel has handed its free memory back).
void alloc_advise_huge(void *block, size_t size);
// Has the pages of a large block, about to be filled from its start, faulted in by
// a helper thread while the caller works (a fresh process pays the kernel for each
// page it first touches). Nothing changes when the kernel or the thread declines.
void alloc_prefault(void *block, size_t size);
// The helper threads of alloc_prefault still at work (for tests).
int alloc_prefault_running();
// Gives back the few megabytes held since start-up, for fatal_error's emergency save.
void alloc_release_reserve();

// --- row and column commands (at the cursor of sheet/cursor.h) ---
void make_row_gap(int row);
void remove_row(int row);
void make_col_gaps(int col, int n);
void remove_cols(int col, int n);
void insert_rows(int n);
void delete_rows(int n);
void append_row();
void append_col();
void pull_rows();
void pull_cols();
void erase_to_pull(int row1, int col1, int row2, int col2);
void valueize_range(int row1, int col1, int row2, int col2);
void hide_rows(int n);
void hide_cols(int n);
void hide_row(int row);
void hide_col(int col);
void show_rows(int first, int last);
void show_cols(int first, int last);
// The "show" statement for the first run of hidden rows ("show 4:6") or columns
// ("show C:E") into buf; 0 (buf untouched) when none is hidden.
int show_rows_text(char *buf, int size);
int show_cols_text(char *buf, int size);
void format_cols(int col1, int col2, int width, int precision, int kind);
// Open n empty rows at row / columns at col, as n single gaps would; 1 done, 0 when
// the table cannot hold them (nothing changed then).
int open_row_gaps(int row, int n);
int open_col_gaps(int col, int n);

// --- rectangles ---
// A rectangle of the sheet, corners in order: rows r1..r2, columns c1..c2
// (r1 <= r2, c1 <= c2). Used by range commands, range functions, the matrix
// operations and the writers of files.
struct CellRect {
  int r1, c1, r2, c2;
};
// The rectangle spanned by two corners given in any order; no clamping.
inline CellRect rect_sorted(int row1, int col1, int row2, int col2) {
  return {row1 < row2 ? row1 : row2, col1 < col2 ? col1 : col2, row1 < row2 ? row2 : row1,
          col1 < col2 ? col2 : col1};
}
// rect_sorted, then negative first coordinates raised to 0 and the far corner
// passed through check_bounds (which may grow the table).
CellRect table_rect(int row1, int col1, int row2, int col2);
// rect_sorted, then cut to the allocated table; never grows it (an empty table
// gives r2 or c2 of -1).
CellRect table_clip(int row1, int col1, int row2, int col2);

// --- range commands; corners in any order ---
void erase_range(Cell *c1, Cell *c2);
void copy_range(Cell *d1, Cell *d2, Cell *s1, Cell *s2);
void copy_block(int drow, int dcol, int frow1, int fcol1, int frow2, int fcol2);
void fill_range(Cell *c1, Cell *c2, double start, double inc);
void lock_range(Cell *c1, Cell *c2);
void unlock_range(Cell *c1, Cell *c2);
void format_range(Cell *c1, Cell *c2, const char *format);
