// Range commands over a rectangle given by two corner cells: erase, copy, fill,
// lock and unlock, and the per-cell format string. Locked cells are never changed.
#include <algorithm>
#include <cstring>
#include "formula/expr.h"
#include "formula/formula.h"
#include "frontend.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

static CellRect corner_rect(const Cell *c1, const Cell *c2) {
  return table_rect(c1->row, c1->col, c2->row, c2->col);
}

// ---- erase ----

// Formulas elsewhere that pointed at erased cells afterwards point at the empty
// cells at the same coordinates.
void erase_range(Cell *c1, Cell *c2) {
  int row1 = c1->row, col1 = c1->col, row2 = c2->row, col2 = c2->col;
  redraw_all++;
  modified++;
  flush_pull_buffer();
  erase_to_pull(row1, col1, row2, col2);
  rebind_refs();
}

// ---- copy ----

// Where the cells of a copy come from: the table itself, or scratch copies taken
// before the destination was erased (snap, row by row over the rectangle).
struct CopySource {
  CellRect rect;
  Cell **snap;  // null: read the table
};

// Which edges of the table a copy ran into: what falls past ZZ or the last row is
// dropped, never written over the cell at the edge.
struct CopyEdges {
  bool past_cols, past_rows;
};

// Whether the copy can write at (row, col), growing the table to it; a place past
// the table's limits is noted in edges.
static bool copy_target_fits(int row, int col, CopyEdges *edges) {
  if (col >= MAX_TABLE_COLS)
    edges->past_cols = true;
  if (row >= MAX_TABLE_ROWS)
    edges->past_rows = true;
  if (col >= MAX_TABLE_COLS || row >= MAX_TABLE_ROWS)
    return false;
  int r = row, c = col;
  check_bounds(&r, &c);  // a growth refused for want of memory says so itself
  return r == row && c == col;
}

static Cell *source_cell(const CopySource &src, int row, int col) {
  if (!src.snap)
    return cell_peek(row, col);
  int width = src.rect.c2 - src.rect.c1 + 1;
  return src.snap[(row - src.rect.r1) * width + (col - src.rect.c1)];
}

// Copies the source rectangle with its top-left corner at (drow, dcol); empty source
// slots empty the destination. Relative references move by the distance copied.
static void block_copy(int drow, int dcol, const CopySource &src, CopyEdges *edges) {
  const CellRect &s = src.rect;
  for (int fr = s.r1; fr <= s.r2; fr++)
    for (int fc = s.c1; fc <= s.c2; fc++) {
      int tr = drow + fr - s.r1, tc = dcol + fc - s.c1;
      if (!copy_target_fits(tr, tc, edges))
        continue;
      Cell *from = source_cell(src, fr, fc);
      if (!from) {
        Cell *old = cell_peek(tr, tc);
        if (old && !(old->flags & CELL_LOCKED))
          clear_cell(old);
        continue;
      }
      Cell *dst = lookup_cell(tr, tc);
      if (dst->flags & CELL_LOCKED)
        continue;
      clear_cell(dst);
      copy_cell(dst, from, tr - fr, tc - fc);
    }
}

static void copy_report_edges(const CopyEdges &edges) {
  if (edges.past_cols || edges.past_rows)
    sheet_refusals++;
  if (edges.past_cols)
    show_error("The table can't be any wider");
  if (edges.past_rows)
    show_error("The table can't be any longer");
}

void copy_block(int drow, int dcol, int frow1, int fcol1, int frow2, int fcol2) {
  CopySource src = {rect_sorted(frow1, fcol1, frow2, fcol2), nullptr};
  CopyEdges edges = {false, false};
  block_copy(drow, dcol, src, &edges);
  copy_report_edges(edges);
}

static bool rects_meet(const CellRect &a, const CellRect &b) {
  return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

// Everything a copy of s into d may write or erase: the destination, stretched to
// the source's own extent from its top-left corner.
static CellRect copy_reach(const CellRect &d, const CellRect &s) {
  return {d.r1, d.c1, std::max(d.r2, d.r1 + s.r2 - s.r1),
          std::max(d.c2, d.c1 + s.c2 - s.c1)};
}

// A record outside the table holding a copy of cell (same references, offset 0).
static Cell *scratch_copy(const Cell *cell) {
  Cell *copy = cell_reuse();
  if (!copy)
    copy = (Cell *)zarnxmalloc(sizeof(Cell));
  memset(copy, 0, sizeof *copy);
  copy->row = cell->row;
  copy->col = cell->col;
  copy_cell(copy, cell, 0, 0);
  return copy;
}

// When the source lies where the copy writes, reading it as the copy goes would
// read cells already erased or overwritten: copy the source aside first.
static Cell **source_snapshot(const CellRect &s) {
  int width = s.c2 - s.c1 + 1, height = s.r2 - s.r1 + 1;
  Cell **snap = (Cell **)zarnxmalloc(sizeof(Cell *) * (size_t)(width * height));
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) {
      Cell *cell = cell_peek(s.r1 + r, s.c1 + c);
      snap[r * width + c] = cell ? scratch_copy(cell) : nullptr;
    }
  return snap;
}

static void snapshot_release(Cell **snap, const CellRect &s) {
  int n = (s.c2 - s.c1 + 1) * (s.r2 - s.r1 + 1);
  for (int i = 0; i < n; i++)
    if (Cell *cell = snap[i]) {
      if (cell->expr)
        free_expr(cell->expr);
      if (cell->label)
        zarnxfree(cell->label);
      cell_set_format(cell, nullptr);
      cell->expr = nullptr;
      cell->label = nullptr;
      cell_recycle(cell);
    }
  zarnxfree(snap);
}

// The shape of the source decides: one cell fills the destination, one row is copied
// once per destination row, one column once per destination column, a block once.
static void copy_by_shape(const CellRect &d, const CopySource &src, CopyEdges *edges) {
  const CellRect &s = src.rect;
  bool one_row = s.r1 == s.r2, one_col = s.c1 == s.c2;
  if (one_row && one_col) {
    for (int r = d.r1; r <= d.r2; r++)
      for (int c = d.c1; c <= d.c2; c++)
        block_copy(r, c, src, edges);
  } else if (one_row) {
    for (int r = d.r1; r <= d.r2; r++)
      block_copy(r, d.c1, src, edges);
  } else if (one_col) {
    for (int c = d.c1; c <= d.c2; c++)
      block_copy(d.r1, c, src, edges);
  } else {
    block_copy(d.r1, d.c1, src, edges);
  }
}

// The destination's unlocked cells join what the pull buffer already holds.
void copy_range(Cell *d1, Cell *d2, Cell *s1, Cell *s2) {
  CopySource src = {table_rect(s1->row, s1->col, s2->row, s2->col), nullptr};
  CellRect d = table_rect(d1->row, d1->col, d2->row, d2->col);
  if (rects_meet(src.rect, copy_reach(d, src.rect)))
    src.snap = source_snapshot(src.rect);
  erase_to_pull(d.r1, d.c1, d.r2, d.c2);
  CopyEdges edges = {false, false};
  copy_by_shape(d, src, &edges);
  if (src.snap)
    snapshot_release(src.snap, src.rect);
  rebind_refs();
  copy_report_edges(edges);
}

// ---- fill ----

// Puts value into the cell unless it is locked; returns whether it took it.
static bool fill_cell(int row, int col, double value) {
  Cell *cell = lookup_cell(row, col);
  if (cell->flags & CELL_LOCKED)
    return false;
  clear_cell(cell);
  cell->value = value;
  cell->error = EVAL_OK;  // the number replaces whatever had failed there
  cell->flags |= CELL_VALID | CELL_CHANGED;
  recalc_note_cell(cell);
  return true;
}

// Visits the cells in the order of recalculation; a locked cell is skipped and the
// value does not advance past it. The value grows by repeated addition.
void fill_range(Cell *c1, Cell *c2, double start, double inc) {
  CellRect r = corner_rect(c1, c2);
  redraw_all++;
  double value = start;
  if (calc_order == ORDER_BY_ROWS) {
    for (int row = r.r1; row <= r.r2; row++)
      for (int col = r.c1; col <= r.c2; col++)
        if (fill_cell(row, col, value))
          value += inc;
  } else if (calc_order == ORDER_BY_COLS) {
    for (int col = r.c1; col <= r.c2; col++)
      for (int row = r.r1; row <= r.r2; row++)
        if (fill_cell(row, col, value))
          value += inc;
  } else {
    show_error(" Internal error calc_order");
    return;
  }
  changed_count++;
}

// ---- lock, unlock, per-cell format ----

// Empty positions get empty cells so that the lock is kept (and saved).
static void lock_flag_set(Cell *c1, Cell *c2, bool lock) {
  CellRect r = corner_rect(c1, c2);
  for (int row = r.r1; row <= r.r2; row++)
    for (int col = r.c1; col <= r.c2; col++) {
      Cell *cell = lookup_cell(row, col);
      undo_note_cell(cell);
      if (lock)
        cell->flags |= CELL_LOCKED;
      else
        cell->flags &= (uint16_t)~CELL_LOCKED;
    }
  recalc_note_layout();  // locked formulas leave the sweeps, unlocked ones join them
}

void lock_range(Cell *c1, Cell *c2) { lock_flag_set(c1, c2, true); }

void unlock_range(Cell *c1, Cell *c2) { lock_flag_set(c1, c2, false); }

// An empty or null text removes the format strings.
void format_range(Cell *c1, Cell *c2, const char *format) {
  CellRect r = corner_rect(c1, c2);
  redraw_all++;
  modified++;
  for (int row = r.r1; row <= r.r2; row++)
    for (int col = r.c1; col <= r.c2; col++) {
      Cell *cell = lookup_cell(row, col);
      if (cell->flags & CELL_LOCKED) {
        show_error("Cell %s%d is locked", column_name(col), row);
        continue;
      }
      undo_note_cell(cell);
      cell_set_format(cell, (format && *format) ? zarnxstrdup(format) : nullptr);
      cell->flags |= CELL_CHANGED;
    }
}
