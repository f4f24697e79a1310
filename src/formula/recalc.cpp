// Whole-sheet recalculation: sweeps over the table by rows or by columns until
// no value changes or the iteration limit is reached. A SIGFPE inside a formula
// comes back to the sweep's recovery point and marks only that cell. A sweep
// evaluates only the formulas whose inputs changed since they were last
// evaluated (recalc_index.h) and gives exactly what evaluating every formula
// gives; with recalc_full set it does evaluate every formula.
#include <cmath>
#include <cstring>
#include "formula/eval_functions.h"
#include "formula/fpe_recovery.h"
#include "formula/recalc_index.h"
#include "frontend.h"
#include "sheet/range_names.h"

// --- one cell ---

// These counters and the slot below are read again after a SIGFPE has jumped
// out of the sweep: volatile, so that no update waits in a register.
static volatile int sweep_changes;  // cells of this sweep whose value changed without error
static volatile int run_changes;    // cells marked changed during this recalculation
// The cell just evaluated changed what its readers see: its value, its text, its
// error state or whether it holds a number.
static volatile int cell_seen_changed;

static void cell_mark_changed(Cell *cell) {
  cell->flags |= CELL_CHANGED;
  changed_count++;
  run_changes = run_changes + 1;
}

// NaN never equals itself: a formula whose value stays NaN has not changed.
static bool value_differs(double a, double b) { return a != b && !(std::isnan(a) && std::isnan(b)); }

// The same bits: -0 and 0, or two NaNs, still read differently or alike.
static bool value_same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

static void cell_take_number(Cell *cell, double x) {
  if (cell->error != eval_error)
    cell_seen_changed = 1;
  cell->error = static_cast<uint8_t>(eval_error);
  if (eval_error != EVAL_OK || value_differs(x, cell->value)) {
    if (!(cell->flags & CELL_VALID) || !value_same_bits(x, cell->value))
      cell_seen_changed = 1;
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
    cell_seen_changed = 1;
  }
  if (old)
    zarnxfree(old);
  cell->label = text;
}

static void recalc_cell(Cell *cell, int row, int col) {
  recalc_evaluations++;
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

// --- one sweep over the pending cells ---

static volatile long sweep_key;  // place (recalc_index.h) of the cell being evaluated

// After the cell at key was evaluated: its readers follow a change, and a cell
// that an unchanged input would not leave alone (one in error, which counts as
// changed each time, one that showed a message, one that reads more than its
// references) is evaluated again in the next sweep.
static inline __attribute__((always_inline)) void pending_after(const Cell *cell, long key, bool again) {
  if (cell_seen_changed)
    readers_mark_slot(cell->row, cell->col);
  if (again || cell->error != EVAL_OK)
    readers_mark_again(key);
}

// A cell that reads no more than its references is evaluated with the message
// line cleared, to see whether it shows a message (then it must be evaluated in
// every sweep, as the message would be shown in every full sweep). The others
// may clear the line themselves (@ext) and are evaluated each sweep anyway.
static inline void recalc_pending_cell(Cell *cell, int row, int col, long key) {
  cell_seen_changed = 0;
  if (readers_always(key)) {
    if (readers_wants_position(key))
      readers_position_before(key);
    recalc_cell(cell, row, col);
    pending_after(cell, key, true);
    return;
  }
  int shown = message_shown;
  message_shown = 0;
  recalc_cell(cell, row, col);
  bool noisy = message_shown != 0;
  message_shown = message_shown | shown;
  pending_after(cell, key, noisy);
}

// The next place is most often the one after the last: its row and column
// follow without a division.
__attribute__((noinline)) static void sweep_pending_from(long key) {
  int r = 0, c = 0;
  long at = -2;
  bool by_rows = calc_order == ORDER_BY_ROWS;
  for (long k = readers_next_pending(key); k >= 0; at = k, k = readers_next_pending(k)) {
    Cell *cell;
    if (k == at + 1 && by_rows && c + 1 < readers.cols) {
      cell = table.rows[r][++c];
    } else if (k == at + 1 && !by_rows && r + 1 < readers.rows) {
      cell = table.rows[++r][c];
    } else {
      cell = readers_cell_at(k, &r, &c);
    }
    if (!cell_wants_recalc(cell))
      continue;
    sweep_key = k;
    sweep_row = r;
    sweep_col = c;
    recalc_pending_cell(cell, r, c, k);
  }
}

// The same pass as sweep, visiting only the pending cells.
static int sweep_changed_only(FpeRecovery *point) {
  sweep_changes = 0;
  if (calc_order != ORDER_BY_COLS && calc_order != ORDER_BY_ROWS) {
    show_error("Internal error calc_order");
    return 0;
  }
  readers_sweep_begin();
  sweep_key = -1;
  if (sigsetjmp(point->jump, 1) != 0) {
    cell_seen_changed = 0;
    sweep_fault(point);
    pending_after(table.rows[sweep_row][sweep_col], sweep_key, true);
  }
  sweep_pending_from(sweep_key);
  readers_sweep_end();
  return sweep_changes;
}

// --- recalculation ---

int recalc() {
  run_changes = 0;
  numiter = 1;
  if (!table.rows)  // no table yet: nothing to recalculate
    return 0;
  bool full = recalc_full != 0;
  if (full)
    readers_invalidate();
  else
    readers_prepare();
  FpeRecovery point;
  fpe_push(&point);
  int changes;
  while ((changes = full ? sweep(&point) : sweep_changed_only(&point)) != 0 && ++numiter <= iterations) {
  }
  if (!full && (calc_order == ORDER_BY_COLS || calc_order == ORDER_BY_ROWS))
    readers_position_at_end();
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
