// Whole-sheet recalculation: sweeps over the table by rows or by columns until
// no value changes or the iteration limit is reached. A SIGFPE inside a formula
// comes back to the sweep's recovery point and marks only that cell. A sweep
// evaluates only the formulas whose inputs changed since they were last
// evaluated (recalc_index.h) and gives exactly what evaluating every formula
// gives; with recalc_full set it does evaluate every formula.
#include <climits>
#include <cmath>
#include <cstring>
#include "formula/eval_functions.h"
#include "formula/fpe_recovery.h"
#include "formula/recalc_index.h"
#include "frontend.h"
#include "sheet/range_names.h"

// --- one cell ---

// A sweep counts the cells whose value changed without error as the changes of
// changed_count since it began, less the changes to an error. These and the
// slot below are read again after a SIGFPE has jumped out of the sweep:
// volatile, so that no update waits in a register. changed_count is seen by
// every function the sweep calls, so it is in memory at each of them.
static volatile int sweep_start;          // changed_count when the sweep began
static volatile int sweep_error_changes;  // cells of this sweep that changed to an error

static void cell_mark_changed(Cell *cell) {
  cell->flags |= CELL_CHANGED;
  changed_count++;
}

static void sweep_changes_begin() {
  sweep_start = changed_count;
  sweep_error_changes = 0;
}

static int sweep_changes() { return changed_count - sweep_start - sweep_error_changes; }

// NaN never equals itself: a formula whose value stays NaN has not changed.
static bool value_differs(double a, double b) { return a != b && !(std::isnan(a) && std::isnan(b)); }

// The same bits: -0 and 0, or two NaNs, still read differently or alike.
static bool value_same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// These give whether the cell now reads differently to its readers: its value,
// its text, its error state or whether it holds a number changed.
static bool cell_take_number(Cell *cell, double x) {
  // Most often the cell held a number without error and still does: x is then
  // finite (eval_cell_value), the cell changed when its value did, and then its
  // bits changed too.
  if (__builtin_expect(eval_error == EVAL_OK && cell->error == EVAL_OK && (cell->flags & CELL_VALID), 1)) {
    if (x == cell->value)
      return false;
    cell->value = x;
    cell_mark_changed(cell);
    return true;
  }
  bool seen = cell->error != eval_error;
  cell->error = static_cast<uint8_t>(eval_error);
  if (eval_error != EVAL_OK || value_differs(x, cell->value)) {
    if (!(cell->flags & CELL_VALID) || !value_same_bits(x, cell->value))
      seen = true;
    cell->value = x;
    cell->flags |= CELL_VALID;
    cell_mark_changed(cell);
    if (eval_error != EVAL_OK)
      sweep_error_changes = sweep_error_changes + 1;
  }
  return seen;
}

// A text cell has changed when its text or its error state has: one that stays in
// error with the same text must not keep the sweeps going.
static bool cell_take_text(Cell *cell, char *text) {
  bool changed = cell->error != eval_error;
  cell->error = static_cast<uint8_t>(eval_error);
  char *old = cell->label;
  if (!old != !text || (old && strcmp(old, text) != 0))
    changed = true;
  if (changed)
    cell_mark_changed(cell);
  if (old)
    zarnxfree(old);
  cell->label = text;
  return changed;
}

// What evaluating a cell gives: its readers see a change, and (for the pending
// sweep) it must be evaluated in the next sweep again.
enum { CELL_SEEN = 1, CELL_AGAIN = 2 };

// Inlined in each sweep, where most of its work is done.
static inline __attribute__((always_inline)) int recalc_cell(Cell *cell, int row, int col) {
  recalc_evaluations++;
  eval_error = EVAL_OK;
  if (cell->flags & CELL_STREXPR)
    return cell_take_text(cell, eval_string(cell->expr));
  my_row = row;
  my_col = col;
  double x = eval_number(cell->expr);
  return cell_take_number(cell, eval_cell_value(x));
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
    for (int c = col; c <= table.last_col && c < row_vec_cols(slots); c++) {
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
      Cell *cell = cell_peek(r, c);
      if (!cell_wants_recalc(cell))
        continue;
      sweep_row = r;
      sweep_col = c;
      recalc_cell(cell, r, c);
    }
  }
}

// The cell at (sweep_row, sweep_col) faulted: it gets an error and no value.
// Whether its readers see a change.
static bool sweep_fault(const FpeRecovery *point) {
  fpe_recovered(point);
  Cell *cell = cell_peek(sweep_row, sweep_col);
  show_error("Floating point exception %s", cell_name(sweep_row, sweep_col));
  eval_error = EVAL_ERROR;
  if (cell->flags & CELL_STREXPR)
    return cell_take_text(cell, zarnxstrdup(""));
  return cell_take_number(cell, 0.0);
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
  sweep_changes_begin();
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
  return sweep_changes();
}

// --- one sweep over the pending cells ---

// The place (recalc_index.h) of the cell being evaluated, and the places of its
// word still pending after it, which the sweep keeps outside the set: a fault
// puts them back and the sweep goes on after the place.
static volatile long sweep_key;
static volatile uint64_t sweep_word_left;

// While a sweep visits the pending cells, message_shown stays 0 so that a cell
// that shows a message is seen (it must then be evaluated in every sweep, as
// the message would be shown in every full sweep); this holds the flag as the
// full sweep would have it. The cells that read more than their references may
// clear the flag themselves (@ext): they see it as it is.
static volatile int sweep_shown;

// A cell that reads more than its references, evaluated in every sweep.
static int recalc_always_cell(Cell *cell, int row, int col, long key) {
  message_shown = sweep_shown;
  if (readers_wants_position(key))
    readers_position_before(key);
  int done = recalc_cell(cell, row, col);
  sweep_shown = message_shown;
  message_shown = 0;
  return done | CELL_AGAIN;
}

// The cell at key is evaluated again in the next sweep: it is in error (which
// counts as a change each time), it showed a message, or it reads more than its
// references.
static void recalc_again(long key) {
  if (message_shown) {
    sweep_shown = 1;
    message_shown = 0;
  }
  readers_mark_again(key);
}

// A cell the plain path below does not take: one that reads more than its
// references or its own place, or any cell while large ranges are indexed. Gives the places its
// change adds to the word being swept.
__attribute__((noinline)) static uint64_t sweep_pending_special(Cell *cell, int r, int c, long k) {
  uint64_t left = 0;
  long w = k >> 6;
  int done = place_set_has(&readers.always, k) ? recalc_always_cell(cell, r, c, k) : recalc_cell(cell, r, c);
  if (done & CELL_SEEN)
    readers_mark(k, r, c, k, w, &left);
  if ((done & CELL_AGAIN) | cell->error | message_shown)
    recalc_again(k);
  return left;
}

// The readers of a plain cell's change other than the one place after it.
__attribute__((noinline)) static uint64_t sweep_pending_readers(int32_t h, long k) {
  uint64_t left = 0;
  long w = k >> 6;
  if (head_is_one_reader(h))
    readers_mark_one(head_one_reader(h), k, w, &left);
  else
    readers_mark_list(h, k, w, &left);
  return left;
}

// A plain cell of the pending sweep: one that reads no more than its references
// and not its own place, which my_row and my_col need not give it (the string
// formulas that read them take them from the index).
static inline __attribute__((always_inline)) int recalc_plain_cell(Cell *cell) {
  recalc_evaluations++;
  eval_error = EVAL_OK;
  if (cell->flags & CELL_STREXPR)
    return cell_take_text(cell, eval_string(cell->expr));
  double x = eval_number(cell->expr);
  return cell_take_number(cell, eval_cell_value(x));
}

// The pending places of one word from k, whose bit is not in left; the cells
// marked in special take the general path (with_special: some are). The next
// place is most often the one after the last: its row and column follow without
// a division, and most often it is also the one reader of the last, which the
// sweep then goes straight on to. Every change of left is kept in
// sweep_word_left before the next cell is evaluated.
template <bool by_rows, bool with_special>
static inline __attribute__((always_inline)) void sweep_pending_word(long k, uint64_t left, uint64_t special) {
  int r, c;
  readers_place_cell(k, &r, &c);
  Cell **slots = table.rows[r];
  int width = row_vec_cols(slots);  // of the row at slots, past which every place is empty
  sweep_word_left = left;
  for (;;) {
    Cell *cell = c < width ? slots[c] : nullptr;
    if (cell_wants_recalc(cell)) {
      sweep_key = k;
      if (with_special && __builtin_expect((special >> (k & 63)) & 1, 0)) {
        left |= sweep_pending_special(cell, r, c, k);
        sweep_word_left = left;
      } else {
        int done = recalc_plain_cell(cell);
        bool again = (cell->error | message_shown) != 0;
        if (done & CELL_SEEN) {
          int32_t h = readers_head(k);
          if (__builtin_expect(h + k == -3 && ((k + 1) & 63) != 0, 1)) {
            // Its one reader is the place after it, which is evaluated next.
            uint64_t after = uint64_t(1) << ((k + 1) & 63);
            if (__builtin_expect(!again && (by_rows ? c + 1 < readers.cols : r + 1 < readers.rows), 1)) {
              left &= ~after;
              sweep_word_left = left;
              k++;
              if (by_rows) {
                c++;
              } else {
                slots = table.rows[++r];
                width = row_vec_cols(slots);
              }
              continue;
            }
            left |= after;
          } else {
            left |= sweep_pending_readers(h, k);
          }
          sweep_word_left = left;
        }
        if (__builtin_expect(again, 0))
          recalc_again(k);
      }
    }
    if (!left)
      return;
    // Most often the next place is the one after: its row and column follow
    // without a division.
    long next = (k & ~63L) + __builtin_ctzll(left);
    left &= left - 1;
    sweep_word_left = left;
    if (next == k + 1 && (by_rows ? c + 1 < readers.cols : r + 1 < readers.rows)) {
      k = next;
      if (by_rows) {
        c++;
      } else {
        slots = table.rows[++r];
        width = row_vec_cols(slots);
      }
      continue;
    }
    k = next;
    readers_place_cell(k, &r, &c);
    slots = table.rows[r];
    width = row_vec_cols(slots);
  }
}

// The pending places after key, word by word: the members of the word being
// swept stay in a register, where a reader later in the same word joins them.
// After a cell was evaluated its readers follow a change, and a cell that an
// unchanged input would not leave alone is evaluated again in the next sweep.
// One copy for each order of the sweep.
template <bool by_rows>
static inline __attribute__((always_inline)) void sweep_pending_in_order(long key) {
  for (long w = place_set_next_word(&readers.now, (key + 1) >> 6); w >= 0;
       w = place_set_next_word(&readers.now, w + 1)) {
    uint64_t left = place_set_take_word(&readers.now, w);
    uint64_t special = readers.tile_head ? ~uint64_t(0) : readers.always.bits[w] | readers.reads_position.bits[w];
    long k = (w << 6) + __builtin_ctzll(left);
    left &= left - 1;  // the members after k
    if (special)
      sweep_pending_word<by_rows, true>(k, left, special);
    else
      sweep_pending_word<by_rows, false>(k, left, 0);
  }
}

__attribute__((noinline)) static void sweep_pending_from(long key) {
  if (calc_order == ORDER_BY_ROWS)
    sweep_pending_in_order<true>(key);
  else
    sweep_pending_in_order<false>(key);
}

// The cell at sweep_key faulted: the rest of its word is pending again, the
// cell gets an error and is evaluated again in the next sweep.
static void sweep_pending_fault(FpeRecovery *point) {
  long key = sweep_key;
  place_set_put_word(&readers.now, key >> 6, sweep_word_left);
  sweep_word_left = 0;
  readers.sweep_at = key;
  int row, col;
  readers_place_cell(key, &row, &col);
  sweep_row = row;
  sweep_col = col;
  uint64_t none = 0;
  if (sweep_fault(point))
    readers_mark(key, row, col, key, -1, &none);
  readers_mark_again(key);
}

// The same pass as sweep, visiting only the pending cells.
static int sweep_changed_only(FpeRecovery *point) {
  sweep_changes_begin();
  if (calc_order != ORDER_BY_COLS && calc_order != ORDER_BY_ROWS) {
    show_error("Internal error calc_order");
    return 0;
  }
  readers_sweep_begin();
  sweep_key = -1;
  sweep_word_left = 0;
  sweep_shown = message_shown;
  message_shown = 0;
  if (sigsetjmp(point->jump, 1) != 0) {
    sweep_pending_fault(point);
    sweep_shown = 1;
    message_shown = 0;
  }
  sweep_pending_from(sweep_key);
  message_shown = sweep_shown;
  readers_sweep_end();
  return sweep_changes();
}

// --- the sweep that builds the index ---

// Each formula cell is indexed as the sweep reaches it, then (unless locked)
// evaluated, as in a full sweep: its expression is read once for both. A change
// marks the readers indexed so far, which lie before the cell (or are the cell
// itself), for the next sweep; the readers after it are evaluated later in this
// one. my_row and my_col come from the formulas as in a full sweep.
static void sweep_indexing_cell(Cell *cell, int r, int c, long k) {
  readers_index_cell(cell, k);
  if (cell->flags & CELL_LOCKED)
    return;
  sweep_row = r;
  sweep_col = c;
  sweep_key = k;
  int done;
  if (place_set_has(&readers.always, k)) {
    message_shown = sweep_shown;
    done = recalc_cell(cell, r, c) | CELL_AGAIN;
    sweep_shown = message_shown;
    message_shown = 0;
  } else {
    done = recalc_cell(cell, r, c);
  }
  uint64_t none = 0;
  if (done & CELL_SEEN)
    readers_mark(k, r, c, LONG_MAX, -1, &none);
  if ((done & CELL_AGAIN) | cell->error | message_shown)
    recalc_again(k);
}

// From (row, col), which is included, in the order of the sweep.
__attribute__((noinline)) static void sweep_indexing_from(int row, int col) {
  if (calc_order == ORDER_BY_ROWS) {
    for (int r = row; r <= table.last_row; r++, col = 0) {
      Cell *const *slots = table.rows[r];
      long base = long(r) * readers.cols;
      for (int c = col; c <= table.last_col && c < row_vec_cols(slots); c++)
        if (Cell *cell = slots[c]; cell && cell->expr)
          sweep_indexing_cell(cell, r, c, base + c);
    }
    return;
  }
  for (int c = col; c <= table.last_col; c++, row = 0) {
    long base = long(c) * readers.rows;
    for (int r = row; r <= table.last_row; r++)
      if (Cell *cell = cell_peek(r, c); cell && cell->expr)
        sweep_indexing_cell(cell, r, c, base + r);
  }
}

// The cell at sweep_key faulted: it gets an error, its readers so far follow a
// change, and it is evaluated again in the next sweep.
static void sweep_indexing_fault(FpeRecovery *point) {
  long key = sweep_key;
  uint64_t none = 0;
  if (sweep_fault(point))
    readers_mark(key, sweep_row, sweep_col, LONG_MAX, -1, &none);
  readers_mark_again(key);
  sweep_shown = 1;
  message_shown = 0;
  sweep_advance();
}

// The first sweep over an index built afresh: it evaluates what a full sweep does.
static int sweep_indexing(FpeRecovery *point) {
  sweep_changes_begin();
  if (calc_order != ORDER_BY_COLS && calc_order != ORDER_BY_ROWS) {
    show_error("Internal error calc_order");
    return 0;
  }
  readers_sweep_begin();
  sweep_row = 0;
  sweep_col = 0;
  sweep_shown = message_shown;
  message_shown = 0;
  if (sigsetjmp(point->jump, 1) != 0)
    sweep_indexing_fault(point);
  sweep_indexing_from(sweep_row, sweep_col);
  message_shown = sweep_shown;
  readers_build_end();
  readers_sweep_end();
  return sweep_changes();
}

// --- recalculation ---

int recalc() {
  int run_start = changed_count;
  numiter = 1;
  if (!table.rows)  // no table yet: nothing to recalculate
    return 0;
  bool full = recalc_full != 0;
  bool building = false;
  if (full)
    readers_invalidate();
  else
    building = readers_prepare();
  FpeRecovery point;
  fpe_push(&point);
  int changes = building ? sweep_indexing(&point) : full ? sweep(&point) : sweep_changed_only(&point);
  while (changes != 0 && ++numiter <= iterations)
    changes = full ? sweep(&point) : sweep_changed_only(&point);
  if (!full && (calc_order == ORDER_BY_COLS || calc_order == ORDER_BY_ROWS))
    readers_position_at_end();
  if (iterations > 1 && changes != 0)
    show_error("Still changing after %d iterations", iterations - 1);
  fpe_pop(&point);
  return changed_count != run_start;
}

void set_iteration_limit(int n) {
  if (n >= 1) {
    iterations = n;
    return;
  }
  show_error("iteration count must be at least 1");
  iterations = 1;
}
