// Undo records of cells, the pull buffer and range names: the hooks that make them
// (called by the functions that change a slot, a cell or a name), applying them in
// either direction, and releasing what they hold. Row and column moves and the
// attribute arrays are undo_moves.cpp's.
#include <cstdlib>
#include <cstring>
#include <utility>
#include "formula/expr.h"
#include "sheet/range_names.h"
#include "sheet/undo.h"
#include "sheet/undo_step.h"

// --- copies of contents ---

// The same tree with the same cell records: references are kept, not moved or
// re-resolved, so the copy means exactly what the original meant.
static ExprNode *expr_clone(const ExprNode *node, size_t *bytes) {
  *bytes += expr_bytes_held(node);
  return clone_expr(node);
}

static char *text_clone(const char *text, size_t *bytes) {
  if (!text)
    return nullptr;
  *bytes += strlen(text) + 1;
  return zarnxstrdup(text);
}

static void contents_free(char *label, ExprNode *expr, char *format) {
  if (label)
    zarnxfree(label);
  free_expr(expr);
  if (format)
    zarnxfree(format);
}

void undo_free_cell(Cell *cell) {
  contents_free(cell->label, cell->expr, cell_take_format(cell));
  cell->label = nullptr;
  cell->expr = nullptr;
  cell_recycle(cell);
}

// Whether the record sits in the slot its coordinates name (scratch copies made by
// copy and the matrix operations do not, and are never recorded).
static bool cell_in_slot(const Cell *cell) {
  return cell_peek(cell->row, cell->col) == cell;
}

void undo_drop_stray(int row, int col) {
  if (Cell *cell = cell_peek(row, col)) {
    table.rows[row][col] = nullptr;
    undo_free_cell(cell);
  }
}

void undo_settle_marks() {
  for (int r = 0; r <= table.last_row && r < table.alloc_rows; r++)
    for (int c = 0; c <= table.last_col && c < table_row_cols(r); c++)
      if (Cell *cell = table.rows[r][c])
        cell->undo_marked = cell->undo_stray = 0;
}

// --- hooks ---

// A stray becomes a cell this step created: undo takes it out of the sheet again.
void undo_adopt(Cell *cell) {
  if (cell && cell->undo_stray && cell_in_slot(cell))
    undo_record_create(cell);
}

void undo_adopt_refs(const ExprNode *node) {
  if (!node)
    return;
  if (is_range_op(node->op)) {
    undo_adopt(node->e.r.first.cell);
    undo_adopt(node->e.r.second.cell);
    return;
  }
  switch (node->op) {
    case OP_REF:
      undo_adopt(node->e.v.cell);
      return;
    case OP_NUMBER:
    case OP_STRING:
      return;
    default:
      undo_adopt_refs(expr_left(node));
      undo_adopt_refs(expr_right(node));
  }
}

void undo_record_cell(Cell *cell) {
  if (!cell || cell->undo_marked || !cell_in_slot(cell))
    return;
  if (cell->undo_stray && undo_cell_is_empty(cell)) {
    undo_record_create(cell);
    return;
  }
  UndoRecord *r = undo_new_record(UNDO_CELL);
  if (!r)
    return;
  undo_mark_cell(cell);
  size_t bytes = 0;
  r->u.cell.cell = cell;
  r->u.cell.value = cell->value;
  r->u.cell.label = text_clone(cell->label, &bytes);
  r->u.cell.expr = expr_clone(cell->expr, &bytes);
  r->u.cell.format = text_clone(cell_format(cell), &bytes);
  r->u.cell.flags = cell->flags;
  r->u.cell.error = cell->error;
  if (bytes)
    undo_open_step->kinds |= UNDO_KIND_CELL_HOLDS;
  undo_count_bytes(bytes);
}

// The size of a tree, as expr_clone counts it.
static size_t expr_bytes(const ExprNode *node) { return expr_bytes_held(node); }

UndoExprLoan undo_record_cell_lending(Cell *cell) {
  ExprNode *expr = cell->expr;
  if (!expr || cell->undo_stray) {
    undo_record_cell(cell);
    return UndoExprLoan{nullptr, 0};
  }
  cell->expr = nullptr;  // the record is made without a copy of it
  undo_record_cell(cell);
  cell->expr = expr;
  if (!cell->undo_marked)  // no record: not in its slot, or memory short
    return UndoExprLoan{nullptr, 0};
  undo_open_step->kinds |= UNDO_KIND_CELL_HOLDS;
  return UndoExprLoan{expr, undo_open_step->n - 1};
}

// The lent record, or null when the history was forgotten since.
static UndoRecord *loan_record(const UndoExprLoan *loan) {
  UndoStep *s = undo_open_step;
  return s && loan->index < s->n ? &s->records[loan->index] : nullptr;
}

int undo_expr_take(UndoExprLoan *loan) {
  UndoRecord *r = loan_record(loan);
  if (r) {
    r->u.cell.expr = loan->expr;
    undo_count_bytes(expr_bytes(loan->expr));
  }
  loan->expr = nullptr;
  return r != nullptr;
}

void undo_expr_copy(UndoExprLoan *loan) {
  if (UndoRecord *r = loan_record(loan)) {
    size_t bytes = 0;
    r->u.cell.expr = expr_clone(loan->expr, &bytes);
    undo_count_bytes(bytes);
  }
  loan->expr = nullptr;
}

// A fresh cell's before-image is "no cell": later changes in the same step need
// no record of their own.
void undo_record_create(Cell *cell) {
  UndoRecord *r = undo_new_record(UNDO_CREATE);
  if (!r)
    return;
  undo_mark_cell(cell);
  r->u.slot.cell = cell;
  undo_count_bytes(sizeof(Cell));
}

// A stray that goes to the pull buffer is adopted first: undo puts it back, and an
// earlier undo must not drop it while this step's record still knows it.
void undo_record_delete(Cell *cell) {
  undo_adopt(cell);
  UndoRecord *r = undo_new_record(UNDO_DELETE);
  if (!r)
    return;
  r->u.slot.cell = cell;
  r->u.slot.flags = cell->flags;
}

static size_t pull_buffer_bytes(const PullBuffer &p) {
  size_t bytes = sizeof(Cell *) * size_t(p.cap);
  for (int i = 0; i < p.n; i++) {
    const Cell *c = p.cells[i];
    const char *format = cell_format(c);
    bytes += sizeof(Cell) + (c->label ? strlen(c->label) + 1 : 0);
    bytes += format ? strlen(format) + 1 : 0;
  }
  return bytes;
}

// The step keeps the list whole; flush_pull_buffer would have cleared the cells
// and recycled them, which only happens when the step is dropped.
int undo_record_flush() {
  UndoRecord *r = undo_new_record(UNDO_FLUSH);
  if (!r)
    return 0;
  r->u.flushed = pull_buffer;
  undo_count_bytes(pull_buffer_bytes(pull_buffer));
  pull_buffer = PullBuffer{nullptr, 0, 0};
  changed_count++;
  modified++;
  return 1;
}

void undo_record_name_add(RangeName *name) {
  if (UndoRecord *r = undo_new_record(UNDO_NAME_ADD))
    r->u.name.name = name;
}

static void name_unlink(RangeName *name) {
  if (name->prev)
    name->prev->next = name->next;
  else
    range_names = name->next;
  if (name->next)
    name->next->prev = name->prev;
  range_index_rebuild();
}

static void name_link(RangeName *name, RangeName *prev, RangeName *next) {
  name->prev = prev;
  name->next = next;
  if (prev)
    prev->next = name;
  else
    range_names = name;
  if (next)
    next->prev = name;
  range_index_rebuild();
}

int undo_take_name(RangeName *name) {
  if (!undo_recording)
    return 0;
  UndoRecord *r = undo_new_record(UNDO_NAME_REMOVE);
  if (!r)
    return 0;
  r->u.name.name = name;
  r->u.name.prev = name->prev;
  r->u.name.next = name->next;
  undo_count_bytes(sizeof(RangeName) + strlen(name->name) + 1);
  name_unlink(name);
  return 1;
}

void undo_record_name_corners(RangeName *name) {
  if (UndoRecord *r = undo_new_record(UNDO_NAME_CORNERS)) {
    r->u.name.name = name;
    r->u.name.first = name->range.first.cell;
    r->u.name.second = name->range.second.cell;
  }
}

// --- applying ---

static void cell_swap_contents(UndoRecord *r) {
  Cell *cell = r->u.cell.cell;
  std::swap(cell->value, r->u.cell.value);
  std::swap(cell->label, r->u.cell.label);
  std::swap(cell->expr, r->u.cell.expr);
  char *format = cell_take_format(cell);
  cell_set_format(cell, r->u.cell.format);
  r->u.cell.format = format;
  std::swap(cell->flags, r->u.cell.flags);
  uint8_t error = uint8_t(cell->error);
  cell->error = r->u.cell.error;
  r->u.cell.error = error;
  cell->flags |= CELL_CHANGED;
  if ((cell->flags ^ r->u.cell.flags) & CELL_LOCKED)
    recalc_note_layout();  // a locked formula leaves the sweeps, an unlocked one joins them
  recalc_note_formula(cell);
}

static void cell_put_back(Cell *cell) {
  if (cell_peek(cell->row, cell->col) != cell) {
    undo_drop_stray(cell->row, cell->col);
    recalc_note_layout();
  }
  table_row_widen(cell->row, cell->col + 1)[cell->col] = cell;
  if (table.last_row < cell->row)
    table.last_row = cell->row;
  if (table.last_col < cell->col)
    table.last_col = cell->col;
  recalc_note_cell(cell);
}

static void apply_delete(UndoRecord *r, int forward) {
  Cell *cell = r->u.slot.cell;
  if (forward) {
    delete_cell(cell);
    table.rows[cell->row][cell->col] = nullptr;
    return;
  }
  pull_buffer_remove(cell);  // the newest there when its delete is undone
  cell->flags = r->u.slot.flags;
  cell_put_back(cell);
}

static void apply_name_corners(UndoRecord *r) {
  RangeName *name = r->u.name.name;
  std::swap(name->range.first.cell, r->u.name.first);
  std::swap(name->range.second.cell, r->u.name.second);
  range_index_rebuild();
}

// Recalculation hears of each change as from the command that made it: a cell's
// contents or its place, else (cells or rows moved, attributes, options) that the
// layout changed. Names and the pull buffer are nothing a formula reads.
void undo_apply(UndoRecord *r, int forward) {
  if (r->kind != UNDO_CELL && r->kind != UNDO_CREATE && r->kind != UNDO_FLUSH && r->kind != UNDO_NAME_ADD &&
      r->kind != UNDO_NAME_REMOVE && r->kind != UNDO_NAME_CORNERS)
    recalc_note_layout();
  switch (r->kind) {
    case UNDO_CELL:
      cell_swap_contents(r);
      break;
    case UNDO_CREATE:
      if (forward)
        cell_put_back(r->u.slot.cell);
      else {
        recalc_note_cell_leaving(r->u.slot.cell);
        table.rows[r->u.slot.cell->row][r->u.slot.cell->col] = nullptr;
      }
      break;
    case UNDO_DELETE:
      apply_delete(r, forward);
      break;
    case UNDO_FLUSH:
      std::swap(pull_buffer, r->u.flushed);  // the emptied buffer and the one kept
      break;
    case UNDO_NAME_ADD:
      if (forward)
        name_link(r->u.name.name, nullptr, range_names);
      else
        name_unlink(r->u.name.name);
      break;
    case UNDO_NAME_REMOVE:
      if (forward)
        name_unlink(r->u.name.name);
      else
        name_link(r->u.name.name, r->u.name.prev, r->u.name.next);
      break;
    case UNDO_NAME_CORNERS:
      apply_name_corners(r);
      break;
    case UNDO_COL_ATTRS:
    case UNDO_ROW_FLAGS:
      undo_apply_attrs(r);
      break;
    case UNDO_OPTIONS:
      undo_apply_options(r);
      break;
    default:
      undo_apply_move(r, forward);
      break;
  }
}

// --- releasing ---

static void name_free(RangeName *name) {
  zarnxfree(name->name);
  zarnxfree(name);
}

void undo_release(UndoRecord *r, int done) {
  switch (r->kind) {
    case UNDO_CELL:
      contents_free(r->u.cell.label, r->u.cell.expr, r->u.cell.format);
      break;
    case UNDO_CREATE:
      if (!done)  // the cell is out of the sheet, holding what the step put in
        undo_free_cell(r->u.slot.cell);
      break;
    case UNDO_FLUSH:
      for (int i = r->u.flushed.n - 1; done && i >= 0; i--)
        undo_free_cell(r->u.flushed.cells[i]);
      if (r->u.flushed.cells)
        zarnxfree(r->u.flushed.cells);
      break;
    case UNDO_NAME_ADD:
      if (!done)
        name_free(r->u.name.name);
      break;
    case UNDO_NAME_REMOVE:
      if (done)
        name_free(r->u.name.name);
      break;
    case UNDO_ROWS_OPEN:
    case UNDO_ROWS_CLOSE:
      free(r->u.move.flags);
      break;
    case UNDO_COL_ATTRS:
      free(r->u.attrs.ints);
      break;
    case UNDO_ROW_FLAGS:
      free(r->u.attrs.bytes);
      break;
    case UNDO_OPTIONS:
      undo_release_options(r);
      break;
    default:
      break;
  }
}
