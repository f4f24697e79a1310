// Showing only the rows of a range whose condition holds (see filter_rows.h). The
// condition is evaluated in place for each row: its references are pointed, for
// that row, at the cells it would read had it been copied there, or at empty
// stand-ins where no cell is, so that nothing is created; then they are put back.
#include <cfenv>
#include <cstdio>
#include <vector>
#include "formula/expr.h"
#include "formula/filter_rows.h"
#include "formula/formula.h"
#include "formula/fpe_recovery.h"
#include "frontend.h"
#include "sheet/data_tools.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// One reference of the condition: where it points as written, and a stand-in.
struct FilterRef {
  ExprCell *ref;
  int flags;     // FIXED_ROW | FIXED_COL as written
  Cell *written;
  int row, col;  // of the written cell
  Cell blank;    // empty, at the place the reference points for the row
};

static void refs_collect(ExprNode *node, std::vector<FilterRef> *out) {
  for (; node; node = expr_right(node)) {
    if (is_range_op(node->op)) {
      out->push_back(FilterRef{&node->e.r.first, range_first_flags(node), nullptr, 0, 0, {}});
      out->push_back(FilterRef{&node->e.r.second, range_second_flags(node), nullptr, 0, 0, {}});
      return;
    }
    switch (node->op) {
      case OP_REF: out->push_back(FilterRef{&node->e.v, ref_flags(node), nullptr, 0, 0, {}}); return;
      case OP_NUMBER:
      case OP_STRING: return;
      default: refs_collect(expr_left(node), out);
    }
  }
}

// Points every reference at its place for a row d rows below the first: 0 when a
// place lies outside the table (the condition then does not hold there).
static int refs_point(std::vector<FilterRef> &refs, int d) {
  for (FilterRef &f : refs) {
    int row = f.row + ((f.flags & FIXED_ROW) ? 0 : d);
    if (row >= table.alloc_rows)
      return 0;
    Cell *cell = cell_peek(row, f.col);
    if (!cell) {
      f.blank.row = static_cast<decltype(f.blank.row)>(row);
      f.blank.col = static_cast<decltype(f.blank.col)>(f.col);
      cell = &f.blank;
    }
    f.ref->cell = cell;
  }
  return 1;
}

static int condition_holds(ExprNode *condition, int row, int col) {
  eval_error = EVAL_OK;
  my_row = row;
  my_col = col;
  double v = eval_number(condition);
  return eval_error == EVAL_OK && v != 0.0;
}

// The same under a recovery point, when floating-point traps are on: a fault
// makes the condition fail for that row.
static int condition_holds_guarded(ExprNode *condition, int row, int col) {
  FpeRecovery point;
  fpe_push(&point);
  if (sigsetjmp(point.jump, 1)) {
    fpe_recovered(&point);
    fpe_pop(&point);
    return 0;
  }
  int holds = condition_holds(condition, row, col);
  fpe_pop(&point);
  return holds;
}

// The last row of the table is never hidden: the table grows past the range first.
static int filter_room(int r2) {
  if (r2 < table.alloc_rows - 1)
    return 1;
  if (grow_table(TABLE_ADD_ROWS, r2 + 1, 0))
    return 1;
  show_error("You can't hide the last row");
  return 0;
}

static bool cell_holds_something(const Cell *cell) {
  return cell && (cell->label || cell->expr || cell->has_format || (cell->flags & (CELL_VALID | CELL_LOCKED)));
}

// The last row of the rectangle with something in its columns; r1 - 1 when none.
static int last_row_in_use(const CellRect &r) {
  int row = r.r2 < table.last_row ? r.r2 : table.last_row;
  for (; row >= r.r1; row--)
    for (int col = r.c1; col <= r.c2 && col <= table.last_col; col++)
      if (cell_holds_something(cell_peek(row, col)))
        return row;
  return row;
}

// Rows past the last one in use are left as they are: they hold nothing to test,
// and a save keeps no hidden row past the cells it writes.
void filter_range(Cell *c1, Cell *c2, ExprNode *condition) {
  CellRect r = table_rect(c1->row, c1->col, c2->row, c2->col);
  r.r2 = last_row_in_use(r);
  if (r.r1 > r.r2) {
    show_error("Shown 0 of 0 rows");
    return;
  }
  if (!filter_room(r.r2))
    return;
  std::vector<FilterRef> refs;
  refs_collect(condition, &refs);
  for (FilterRef &f : refs) {
    f.written = f.ref->cell;
    f.row = f.written->row;
    f.col = f.written->col;
  }
  if (undo_recording)
    undo_record_row_flags(r.r1, r.r2);
  bool traps = fegetexcept() != 0;
  long shown = 0;
  for (int row = r.r1; row <= r.r2; row++) {
    int holds = refs_point(refs, row - r.r1) &&
                (traps ? condition_holds_guarded(condition, row, r.c1)
                       : condition_holds(condition, row, r.c1));
    table.row_is_hidden[row] = char(!holds);
    shown += holds;
  }
  for (FilterRef &f : refs)
    f.ref->cell = f.written;
  redraw_all++;
  modified++;
  long rows = r.r2 - r.r1 + 1;
  char of[32];
  snprintf(of, sizeof of, "%s", count_text(rows));
  show_error("Shown %s of %s rows", count_text(shown), of);
}
