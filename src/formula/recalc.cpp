// Whole-sheet recalculation: sweeps over the table by rows or by columns until
// no value changes or the iteration limit is reached. A SIGFPE inside a formula
// comes back to the sweep's recovery point and marks only that cell.
#include <cmath>
#include <cstring>
#include "formula/eval_functions.h"
#include "formula/fpe_recovery.h"
#include "frontend.h"
#include "sheet/range_names.h"

// --- one cell ---

// These counters and the slot below are read again after a SIGFPE has jumped
// out of the sweep: volatile, so that no update waits in a register.
static volatile int sweep_changes;  // cells of this sweep whose value changed without error
static volatile int run_changes;    // cells marked changed during this recalculation

static void cell_mark_changed(Cell *cell) {
  cell->flags |= CELL_CHANGED;
  changed_count++;
  run_changes = run_changes + 1;
}

// NaN never equals itself: a formula whose value stays NaN has not changed.
static bool value_differs(double a, double b) { return a != b && !(std::isnan(a) && std::isnan(b)); }

static void cell_take_number(Cell *cell, double x) {
  cell->error = static_cast<uint8_t>(eval_error);
  if (eval_error != EVAL_OK || value_differs(x, cell->value)) {
    cell->value = x;
    cell->flags |= CELL_VALID;
    cell_mark_changed(cell);
    if (eval_error == EVAL_OK)
      sweep_changes = sweep_changes + 1;
  }
}

// A text cell has changed when its text or its error state has: one that stays in
// error with the same text must not keep the sweeps going.
static void cell_take_text(Cell *cell, char *text) {
  bool changed = cell->error != eval_error;
  cell->error = static_cast<uint8_t>(eval_error);
  char *old = cell->label;
  if (!old != !text || (old && strcmp(old, text) != 0))
    changed = true;
  if (changed) {
    sweep_changes = sweep_changes + 1;
    cell_mark_changed(cell);
  }
  if (old)
    zarnxfree(old);
  cell->label = text;
}

static void recalc_cell(Cell *cell, int row, int col) {
  eval_error = EVAL_OK;
  if (cell->flags & CELL_STREXPR) {
    cell_take_text(cell, eval_string(cell->expr));
    return;
  }
  my_row = row;
  my_col = col;
  double x = eval_number(cell->expr);
  cell_take_number(cell, eval_cell_value(x));
}

// --- one sweep ---

// The slot being evaluated, kept outside any frame so that the recovery point
// knows which cell faulted and where the sweep goes on.
static volatile int sweep_row, sweep_col;

static inline bool cell_wants_recalc(const Cell *cell) {
  return cell && cell->expr && !(cell->flags & CELL_LOCKED);
}

// Row by row from (row, col), which is included.
__attribute__((noinline)) static void sweep_by_rows(int row, int col) {
  for (int r = row; r <= table.last_row; r++, col = 0) {
    Cell *const *slots = table.rows[r];
    for (int c = col; c <= table.last_col; c++) {
      Cell *cell = slots[c];
      if (!cell_wants_recalc(cell))
        continue;
      sweep_row = r;
      sweep_col = c;
      recalc_cell(cell, r, c);
    }
  }
}

// Column by column from (row, col), which is included.
__attribute__((noinline)) static void sweep_by_cols(int row, int col) {
  for (int c = col; c <= table.last_col; c++, row = 0) {
    for (int r = row; r <= table.last_row; r++) {
      Cell *cell = table.rows[r][c];
      if (!cell_wants_recalc(cell))
        continue;
      sweep_row = r;
      sweep_col = c;
      recalc_cell(cell, r, c);
    }
  }
}

// The cell at (sweep_row, sweep_col) faulted: it gets an error and no value.
static void sweep_fault(const FpeRecovery *point) {
  fpe_recovered(point);
  Cell *cell = table.rows[sweep_row][sweep_col];
  show_error("Floating point exception %s", cell_name(sweep_row, sweep_col));
  eval_error = EVAL_ERROR;
  if (cell->flags & CELL_STREXPR)
    cell_take_text(cell, zarnxstrdup(""));
  else
    cell_take_number(cell, 0.0);
}

// The place after (sweep_row, sweep_col) in the order of the sweep.
static void sweep_advance() {
  if (calc_order == ORDER_BY_ROWS) {
    sweep_col = sweep_col + 1;
    if (sweep_col > table.last_col) {
      sweep_col = 0;
      sweep_row = sweep_row + 1;
    }
  } else {
    sweep_row = sweep_row + 1;
    if (sweep_row > table.last_row) {
      sweep_row = 0;
      sweep_col = sweep_col + 1;
    }
  }
}

// One pass over the used extent. The recovery point is set once and set again
// after each fault, which then resumes the sweep at the next cell.
static int sweep(FpeRecovery *point) {
  sweep_changes = 0;
  if (calc_order != ORDER_BY_COLS && calc_order != ORDER_BY_ROWS) {
    show_error("Internal error calc_order");
    return 0;
  }
  sweep_row = 0;
  sweep_col = 0;
  if (sigsetjmp(point->jump, 1) != 0) {
    sweep_fault(point);
    sweep_advance();
  }
  if (calc_order == ORDER_BY_ROWS)
    sweep_by_rows(sweep_row, sweep_col);
  else
    sweep_by_cols(sweep_row, sweep_col);
  return sweep_changes;
}

// --- recalculation ---

int recalc() {
  run_changes = 0;
  numiter = 1;
  if (!table.rows)  // no table yet: nothing to recalculate
    return 0;
  FpeRecovery point;
  fpe_push(&point);
  int changes;
  while ((changes = sweep(&point)) != 0 && ++numiter <= iterations) {
  }
  if (iterations > 1 && changes != 0)
    show_error("Still changing after %d iterations", iterations - 1);
  fpe_pop(&point);
  return run_changes != 0;
}

void set_iteration_limit(int n) {
  if (n >= 1) {
    iterations = n;
    return;
  }
  show_error("iteration count must be at least 1");
  iterations = 1;
}
