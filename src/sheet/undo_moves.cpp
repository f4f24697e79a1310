// Undo records of whole-row and whole-column moves and of the per-row and
// per-column attribute arrays. A move is undone by its exact inverse (the row
// vectors rotated back, the slots shifted back, every record renumbered) and
// redone by running the move again; the cells it took out of the sheet have
// records of their own (undo_records.cpp).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "sheet/undo.h"
#include "sheet/undo_step.h"

// --- attributes: swapped ---

void undo_record_row_flags(int first, int last) {
  int n = last - first + 1;
  if (n < 1)
    return;
  char *bytes = static_cast<char *>(undo_alloc(size_t(n)));
  if (!bytes)
    return;
  UndoRecord *r = undo_new_record(UNDO_ROW_FLAGS);
  if (!r) {
    free(bytes);
    return;
  }
  memcpy(bytes, table.row_is_hidden + first, size_t(n));
  r->u.attrs = {first, n, nullptr, bytes};
  undo_count_bytes(size_t(n));
}

void undo_record_col_attrs(int first, int last) {
  int n = last - first + 1;
  if (n < 1)
    return;
  size_t size = sizeof(int) * 3 * size_t(n) + size_t(n);
  int *ints = static_cast<int *>(undo_alloc(size));
  if (!ints)
    return;
  UndoRecord *r = undo_new_record(UNDO_COL_ATTRS);
  if (!r) {
    free(ints);
    return;
  }
  memcpy(ints, table.col_width + first, sizeof(int) * n);
  memcpy(ints + n, table.col_precision + first, sizeof(int) * n);
  memcpy(ints + 2 * n, table.col_format + first, sizeof(int) * n);
  char *hidden = reinterpret_cast<char *>(ints + 3 * n);
  memcpy(hidden, table.col_is_hidden + first, size_t(n));
  r->u.attrs = {first, n, ints, hidden};
  undo_count_bytes(size);
}

static void ints_swap(int *a, int *b, int n) { std::swap_ranges(a, a + n, b); }

void undo_apply_attrs(UndoRecord *r) {
  int first = r->u.attrs.first, n = r->u.attrs.n;
  if (r->kind == UNDO_ROW_FLAGS) {
    std::swap_ranges(r->u.attrs.bytes, r->u.attrs.bytes + n, table.row_is_hidden + first);
    return;
  }
  ints_swap(r->u.attrs.ints, table.col_width + first, n);
  ints_swap(r->u.attrs.ints + n, table.col_precision + first, n);
  ints_swap(r->u.attrs.ints + 2 * n, table.col_format + first, n);
  std::swap_ranges(r->u.attrs.bytes, r->u.attrs.bytes + n, table.col_is_hidden + first);
}

// --- recording moves ---

static UndoRecord *move_record(int kind, int at, int n, char *flags) {
  UndoRecord *r = undo_new_record(kind);
  if (!r) {
    free(flags);
    return nullptr;
  }
  r->u.move = {at, n, 0, table.last_row, table.last_col, table.alloc_rows, flags};
  return r;
}

// Copies n hidden flags from row first on; false when memory is short.
static bool flags_copy(char **out, int first, int n) {
  *out = static_cast<char *>(undo_alloc(size_t(n)));
  if (!*out)
    return false;
  memcpy(*out, table.row_is_hidden + first, size_t(n));
  undo_count_bytes(size_t(n));
  return true;
}

// The move overwrites the flags of rows last+1..last+n (the rows it brings into
// use); those below last it only shifts.
void undo_record_rows_open(int row, int n, int last) {
  char *flags;
  if (!flags_copy(&flags, last + 1, n))
    return;
  if (UndoRecord *r = move_record(UNDO_ROWS_OPEN, row, n, flags))
    r->u.move.last = last;
}

// The flags of the closed rows are lost by the shift.
void undo_record_rows_close(int first, int k) {
  char *flags;
  if (flags_copy(&flags, first, k))
    move_record(UNDO_ROWS_CLOSE, first, k, flags);
}

void undo_record_cols_open(int col, int n, int moving) {
  if (UndoRecord *r = move_record(UNDO_COLS_OPEN, col, n, nullptr))
    r->u.move.last = moving;
}

void undo_record_cols_close(int col, int n) { move_record(UNDO_COLS_CLOSE, col, n, nullptr); }

// --- undoing moves ---
//
// Where the sheet being restored has no cell, a stray cell made since (by a read)
// may sit: it is dropped before the slots move over it.

static void rows_renumber(int first, int last) {
  for (int r = first; r <= last; r++) {
    Cell **vec = table.rows[r];
    for (int c = 0, end = std::min(table.last_col, row_vec_cols(vec) - 1); c <= end; c++)
      if (vec[c])
        vec[c]->row = int32_t(r);
  }
}

static void rows_drop_strays(int first, int last) {
  for (int r = first; r <= last; r++)
    for (int c = 0; c < table_row_cols(r); c++)
      if (table.rows[r][c])
        undo_drop_stray(r, c);
}

static void cols_drop_strays(int first, int last, int last_row) {
  for (int r = 0; r <= last_row; r++)
    for (int c = std::max(first, 0); c <= last && c < table_row_cols(r); c++)
      if (table.rows[r][c])
        undo_drop_stray(r, c);
}

static void rows_open_undo(const UndoRecord *r) {
  int row = r->u.move.at, n = r->u.move.n, last = r->u.move.last;
  rows_drop_strays(row, row + n - 1);
  std::rotate(table.rows + row, table.rows + row + n, table.rows + last + n + 1);
  memmove(table.row_is_hidden + row, table.row_is_hidden + row + n, size_t(last - row + 1));
  memcpy(table.row_is_hidden + last + 1, r->u.move.flags, size_t(n));
  rows_renumber(row, table.last_row);
  undo_settle_extent(r->u.move.last_row, std::max(table.last_col, r->u.move.last_col));
}

static void rows_close_undo(const UndoRecord *r) {
  int first = r->u.move.at, k = r->u.move.n, end = r->u.move.end;
  rows_drop_strays(end - k, end - 1);
  std::rotate(table.rows + first, table.rows + end - k, table.rows + end);
  memmove(table.row_is_hidden + first + k, table.row_is_hidden + first, size_t(end - first - k));
  memcpy(table.row_is_hidden + first, r->u.move.flags, size_t(k));
  table.last_row = std::max(table.last_row + k, r->u.move.last_row);
  table.last_row = std::min(table.last_row, table.alloc_rows - 1);
  table.last_col = std::max(table.last_col, r->u.move.last_col);
  rows_renumber(first, table.last_row);
  undo_settle_extent(r->u.move.last_row, table.last_col);
}

// The columns that moved right by n come back; the slots they leave were empty.
static void cols_open_undo(const UndoRecord *r) {
  int col = r->u.move.at, n = r->u.move.n, moving = r->u.move.last;
  int last_row = std::max(table.last_row, r->u.move.last_row);
  cols_drop_strays(col, col + n - 1, last_row);
  int from = std::max(col + moving, col);
  for (int row = 0; row <= last_row; row++) {
    table_row_shift(row, col + n, moving, -n);
    table_row_clear(row, from, from + n - 1);
  }
  undo_settle_extent(std::max(table.last_row, r->u.move.last_row), r->u.move.last_col);
}

// The columns that moved left by n go back right; the n closed columns were
// emptied into the pull buffer before the move.
static void cols_close_undo(const UndoRecord *r) {
  int col = r->u.move.at, n = r->u.move.n, last = r->u.move.last_col;
  int last_row = std::max(table.last_row, r->u.move.last_row);
  cols_drop_strays(std::max(col, last - n + 1), last, last_row);
  for (int row = 0; row <= last_row; row++) {
    table_row_shift(row, col, last - n + 1 - col, n);
    table_row_clear(row, col, std::min(col + n - 1, last));
  }
  table.last_col = std::max(table.last_col, last);
  undo_settle_extent(std::max(table.last_row, r->u.move.last_row), last);
}

// --- redoing moves ---
//
// A move is redone from what its record says, not from the extent: a stray cell
// beyond the extent, or a table grown since, must not widen it.

static void rows_open_redo(const UndoRecord *r) {
  int row = r->u.move.at, n = r->u.move.n, last = r->u.move.last;
  rows_drop_strays(last + 1, last + n);
  std::rotate(table.rows + row, table.rows + last + 1, table.rows + last + n + 1);
  char hidden = table.row_is_hidden[row];
  for (int i = last + n; i >= row + n; i--)
    table.row_is_hidden[i] = table.row_is_hidden[i - n];
  memset(table.row_is_hidden + row, hidden, size_t(n));
  table.last_row = std::max(table.last_row, last + n);
  rows_renumber(row, table.last_row);
}

static void rows_close_redo(const UndoRecord *r) {
  int first = r->u.move.at, k = r->u.move.n, end = r->u.move.end;
  rows_drop_strays(first, first + k - 1);
  std::rotate(table.rows + first, table.rows + first + k, table.rows + end);
  std::copy(table.row_is_hidden + first + k, table.row_is_hidden + end, table.row_is_hidden + first);
  memset(table.row_is_hidden + end - k, 0, size_t(k));
  rows_renumber(first, table.last_row);
  undo_settle_extent(std::max(r->u.move.last_row - k, 0), table.last_col);
}

// Column moves are redone slots only: the columns' attributes come back from their
// own record, which follows the move's.
static void cols_open_redo(const UndoRecord *r) {
  int col = r->u.move.at, n = r->u.move.n, moving = r->u.move.last;
  int old_last = r->u.move.last_col, new_last = std::max(old_last, col) + n;
  cols_drop_strays(std::max(old_last + 1, col), new_last, table.last_row);
  for (int row = 0; row <= table.last_row; row++) {
    table_row_shift(row, col, moving, n);
    table_row_clear(row, col, col + n - 1);
  }
  table.last_col = std::max(table.last_col, new_last);
}

static void cols_close_redo(const UndoRecord *r) {
  int col = r->u.move.at, n = r->u.move.n, last = r->u.move.last_col;
  cols_drop_strays(col, col + n - 1, table.last_row);
  for (int row = 0; row <= table.last_row; row++) {
    table_row_shift(row, col + n, last - col - n + 1, -n);
    table_row_clear(row, std::max(col, last - n + 1), last);
  }
  undo_settle_extent(table.last_row, std::max(last - n, 0));
}

// Lowers the extent toward the recorded one, row by row and column by column, as
// long as what it gives up holds no cell.
void undo_settle_extent(int last_row, int last_col) {
  if (table.last_row < last_row)
    table.last_row = last_row;
  if (table.last_col < last_col)
    table.last_col = last_col;
  auto row_empty = [](int r) {
    for (int c = 0; c <= table.last_col && c < table_row_cols(r); c++)
      if (table.rows[r][c])
        return false;
    return true;
  };
  while (table.last_row > last_row && row_empty(table.last_row))
    table.last_row--;
  auto col_empty = [](int c) {
    for (int r = 0; r <= table.last_row; r++)
      if (cell_peek(r, c))
        return false;
    return true;
  };
  while (table.last_col > last_col && col_empty(table.last_col))
    table.last_col--;
}

void undo_apply_move(UndoRecord *r, int forward) {
  switch (r->kind) {
    case UNDO_ROWS_OPEN:
      if (forward)
        rows_open_redo(r);
      else
        rows_open_undo(r);
      break;
    case UNDO_ROWS_CLOSE:
      if (forward)
        rows_close_redo(r);
      else
        rows_close_undo(r);
      break;
    case UNDO_COLS_OPEN:
      if (forward)
        cols_open_redo(r);
      else
        cols_open_undo(r);
      break;
    case UNDO_COLS_CLOSE:
      if (forward)
        cols_close_redo(r);
      else
        cols_close_undo(r);
      break;
    default:
      break;
  }
}
