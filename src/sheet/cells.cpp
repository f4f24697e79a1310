// Cell records: finding or creating the cell at a slot, clearing, labelling,
// copying and deleting cells, the pull buffer and the free list, erasing the whole
// table, re-resolving references after deletions, and lock checks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include "frontend.h"
#include "formula/expr.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// --- finding and creating cells ---

// Records come from the heap in blocks of CELLS_PER_BLOCK (zarnxmalloc, 8 MiB):
// a record is never returned to the heap (it is recycled through free_cells), so
// a block is never freed, and a million cells save the header and malloc overhead
// of each. A block's records are handed out in order and touched only then, so
// the unused rest of the last block costs no memory. Blocks after the first (a
// sheet of more than 2^18 cells) are faulted in ahead by a helper thread.
// The records start on a 64-byte line, so that none straddles two (a reference
// read in a sweep then touches one line, not two).
enum { CELLS_PER_BLOCK = 1 << 18 };
static Cell *cells_fresh, *cells_fresh_end;  // the records of the last block not yet used
static int cell_blocks;                      // blocks taken so far

static void cell_new_block() {
  char *block = static_cast<char *>(zarnxmalloc(sizeof(Cell) * CELLS_PER_BLOCK + 64));
  cells_fresh = reinterpret_cast<Cell *>(block + (-reinterpret_cast<uintptr_t>(block) & 63));
  cells_fresh_end = cells_fresh + CELLS_PER_BLOCK;
  if (cell_blocks++ > 0)
    alloc_prefault(cells_fresh, sizeof(Cell) * CELLS_PER_BLOCK);
}

Cell *cell_reuse() {
  Cell *cell = free_cells;
  if (cell)
    free_cells = cell->next_free;
  return cell;
}

// A record from the free list, else the next fresh one.
static Cell *cell_take_record() {
  if (Cell *cell = cell_reuse())
    return cell;
  if (cells_fresh == cells_fresh_end)
    cell_new_block();
  return cells_fresh++;
}

// The slow part of lookup_cell (sheet.h): clamping, growth and creation.
Cell *cell_create_at(int row, int col) {
  check_bounds(&row, &col);
  Cell **vec = table_row_widen(row, col + 1);
  Cell *cell = vec[col];
  if (cell)
    return cell;
  cell = cell_take_record();
  table.rows_all_deleted = table.cols_all_deleted = false;
  if (table.last_row < row)
    table.last_row = row;
  if (table.last_col < col)
    table.last_col = col;
  cell->value = 0.0;
  cell->label = nullptr;
  cell->expr = nullptr;
  cell->flags = 0;
  cell->row = static_cast<int32_t>(row);
  cell->col = static_cast<int16_t>(col);
  cell->error = EVAL_OK;
  cell->has_format = 0;
  cell->undo_marked = 0;
  cell->undo_stray = 1;
  vec[col] = cell;
  undo_note_create(cell);
  return cell;
}

// --- changing one cell ---

// Frees the label, formula and format string of a cell and nulls them.
static void cell_free_contents(Cell *cell) {
  if (cell->label)
    zarnxfree(cell->label);
  cell->label = nullptr;
  free_expr(cell->expr);
  cell->expr = nullptr;
  if (cell->has_format)
    cell_set_format(cell, nullptr);
}

void clear_cell(Cell *cell) {
  if (!cell)
    return;
  undo_note_cell(cell);
  set_label(cell, nullptr, -1);
  cell->value = 0.0;
  cell_free_contents(cell);
  cell->flags &= ~CELL_VALID;
  cell->flags |= CELL_CHANGED;
  changed_count++;
  modified++;
  recalc_note_cell(cell);
}

// Where a centred label goes when its cell already shows a number: beside the
// number, to the right (left-aligned) when the left neighbour is taken or there is
// none, else to the left (right-aligned). align is updated to match.
static Cell *cell_label_target(Cell *cell, int *align) {
  if (*align != 0 || !(cell->flags & CELL_VALID))
    return cell;
  if (cell->col == 0 || (lookup_cell(cell->row, cell->col - 1)->flags & CELL_VALID)) {
    *align = -1;
    if (cell->col + 1 >= MAX_TABLE_COLS)
      return cell;
    Cell *right = lookup_cell(cell->row, cell->col + 1);
    return (right->flags & CELL_VALID) ? cell : right;
  }
  *align = 1;
  return lookup_cell(cell->row, cell->col - 1);
}

void set_label(Cell *cell, const char *text, int align) {
  Cell *target = cell_label_target(cell, &align);
  undo_note_cell(target);
  // Copy first: text may be the target's own label.
  char *copy = (text && *text) ? zarnxstrdup(text) : nullptr;
  if (target->label)
    zarnxfree(target->label);
  target->label = copy;
  if (align < 0)
    target->flags |= CELL_LEFT;
  else
    target->flags &= ~CELL_LEFT;
  if (align == 0)
    target->flags |= CELL_CENTRE;
  else
    target->flags &= ~CELL_CENTRE;
  redraw_all++;
  modified++;
  recalc_note_cell(target);
}

void copy_cell(Cell *dst, const Cell *src, int drow, int dcol) {
  if (!dst || !src) {
    show_error("internal error");
    return;
  }
  undo_note_cell(dst);
  dst->value = src->value;
  dst->flags = src->flags;
  // A number in error without its formula (a constant that failed) is in error in
  // the copy too, and a copy over a cell in error must not show that error.
  dst->error = src->error;
  dst->expr = copy_expr(src->expr, drow, dcol);
  undo_note_refs(dst->expr);
  dst->label = src->label ? zarnxstrdup(src->label) : nullptr;
  const char *format = cell_format(src);
  cell_set_format(dst, format ? zarnxstrdup(format) : nullptr);
  recalc_note_formula(dst);
}

// --- the pull buffer and the free list ---

void pull_buffer_push(Cell *cell) {
  PullBuffer *p = &pull_buffer;
  if (p->n == p->cap) {
    p->cap = p->cap ? 2 * p->cap : 64;
    p->cells = static_cast<Cell **>(zarnxrealloc(p->cells, sizeof(Cell *) * size_t(p->cap)));
  }
  p->cells[p->n++] = cell;
}

bool pull_buffer_remove(Cell *cell) {
  PullBuffer *p = &pull_buffer;
  int i = p->n - 1;
  while (i >= 0 && p->cells[i] != cell)
    i--;
  if (i < 0)
    return false;
  for (; i + 1 < p->n; i++)
    p->cells[i] = p->cells[i + 1];
  p->n--;
  return true;
}

void delete_cell(Cell *cell) {
  undo_note_delete(cell);
  pull_buffer_push(cell);
  cell->flags |= CELL_DELETED;
  cell->flags &= ~CELL_LOCKED;
  recalc_note_deleted(cell);
}

// While a step is recorded it keeps the cells, for undo to give them back.
void flush_pull_buffer() {
  if (undo_note_flush())
    return;
  while (pull_buffer.n > 0) {
    Cell *cell = pull_buffer.cells[--pull_buffer.n];
    clear_cell(cell);
    cell_recycle(cell);
  }
}

// The undo history goes too: its records point at the cells recycled here.
void erase_database() {
  undo_clear();
  for (int c = 0; c <= table.last_col; c++) {
    table.col_width[c] = DEFAULT_COL_WIDTH;
    table.col_precision[c] = DEFAULT_COL_PRECISION;
    table.col_format[c] = 0;
  }
  for (int r = 0; r <= table.last_row; r++) {
    Cell **vec = table.rows[r];
    for (int c = 0, end = row_vec_cols(vec); c < end; c++) {
      Cell *cell = vec[c];
      if (!cell)
        continue;
      cell_free_contents(cell);
      cell_recycle(cell);
      vec[c] = nullptr;
    }
  }
  table.last_row = table.last_col = 0;
  table.rows_all_deleted = table.cols_all_deleted = false;
  recalc_note_layout();
  recalc_rebind_done();  // no formula is left to point at a deleted cell
  clear_range_names();
  redraw_all++;
}

// --- re-resolving references ---

// The cell whose formula is being re-resolved: its before-image is recorded for
// undo at the first reference that changes.
static Cell *rebind_owner;

// The cell that now sits where ref's record says it is.
static void cell_rebind_ref(ExprCell *ref) {
  Cell *now = lookup_cell(ref->cell->row, ref->cell->col);
  if (now != ref->cell) {
    undo_note_cell(rebind_owner);
    if (undo_recording)
      undo_adopt(now);
  }
  ref->cell = now;
}

static void cell_rebind_expr(ExprNode *node) {
  if (!node)
    return;
  if (is_range_op(node->op)) {
    cell_rebind_ref(&node->e.r.second);
    cell_rebind_ref(&node->e.r.first);
    return;
  }
  switch (node->op) {
    case OP_REF:
      cell_rebind_ref(&node->e.v);
      return;
    case OP_NUMBER:
    case OP_STRING:
      return;
    default:
      cell_rebind_expr(expr_left(node));
      cell_rebind_expr(expr_right(node));
  }
}

static void cell_rebind(Cell *cell) {
  rebind_owner = cell;
  cell_rebind_expr(cell->expr);
}

// Only the formulas that read deleted cells can point at records no longer in the
// table; when the recalculation's index does not know them, every formula is
// visited. lookup_cell may grow the table, so every slot is read afresh.
void rebind_refs() {
  rebind_range_names();
  long n = 0;
  if (Cell *const *readers = recalc_rebind_targets(&n)) {
    for (long i = 0; i < n; i++) {
      cell_rebind(readers[i]);
      recalc_note_formula(readers[i]);
    }
    recalc_rebind_done();
    return;
  }
  recalc_note_layout();
  for (int r = 0; r <= table.last_row; r++) {
    // The width is read afresh: lookup_cell may widen the row.
    for (int c = 0; c <= table.last_col && c < table_row_cols(r); c++) {
      Cell *cell = table.rows[r][c];
      if (cell && cell->expr)
        cell_rebind(cell);
    }
  }
  recalc_rebind_done();
}

// --- locks ---

int check_locked_cell(int row, int col) {
  Cell *cell = cell_peek(row, col);
  if (!cell || !(cell->flags & CELL_LOCKED))
    return 0;
  show_error("Cell %s%d is locked", column_name(col), row);
  return 1;
}

// Only the part of the rectangle that lies inside the table is scanned.
int check_locked_range(int row1, int col1, int row2, int col2) {
  row1 = row1 < 0 ? 0 : row1;
  col1 = col1 < 0 ? 0 : col1;
  row2 = row2 >= table.alloc_rows ? table.alloc_rows - 1 : row2;
  col2 = col2 >= table.alloc_cols ? table.alloc_cols - 1 : col2;
  for (int r = row1; r <= row2; r++) {
    for (int c = col1, end = std::min(col2, table_row_cols(r) - 1); c <= end; c++) {
      Cell *cell = table.rows[r][c];
      if (cell && (cell->flags & CELL_LOCKED))
        return 1;
    }
  }
  return 0;
}

// --- names ---

const char *column_name(int col) {
  static char letters[3];
  if (col < 0 || col >= MAX_TABLE_COLS) {
    letters[0] = '?';
    letters[1] = '\0';
  } else if (col < 26) {
    letters[0] = char('A' + col);
    letters[1] = '\0';
  } else {
    letters[0] = char('A' - 1 + col / 26);
    letters[1] = char('A' + col % 26);
    letters[2] = '\0';
  }
  return letters;
}
