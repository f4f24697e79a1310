// Putting formulas into cells: assign_formula for "let" and assign_string for
// "label", "leftstring" and "rightstring". A constant is computed at once and
// stored as a value or text; any other formula is kept for the next
// recalculation.
#include <cmath>
#include <cfenv>
#include "formula/eval_functions.h"
#include "formula/fpe_recovery.h"
#include "frontend.h"
#include "sheet/range_names.h"
#include "sheet/undo.h"

// --- guarded evaluation ---

// Kept outside the frames that a SIGFPE jumps out of, and volatile so that it is
// really stored before the evaluation starts.
static Cell *volatile guarded_cell;

static void guard_fault(const FpeRecovery *point) {
  fpe_recovered(point);
  show_error("Floating point exception in cell %s", cell_name(guarded_cell->row, guarded_cell->col));
  eval_error = EVAL_ERROR;
}

// Arithmetic raises SIGFPE only while floating-point traps are enabled; with
// none enabled there is nothing to catch and the recovery point (a system call
// for the signal mask) is skipped.
static bool fpe_possible() { return fegetexcept() != 0; }

// What a guarded evaluation gives: a number, or a heap text (zarnxmalloc) that the
// caller owns when a string was asked for.
struct GuardedResult {
  double number;
  char *text;
};

static GuardedResult guarded_plain(ExprNode *expr, bool want_string) {
  if (want_string)
    return {0.0, eval_string(expr)};
  return {eval_number(expr), nullptr};
}

// eval_number or eval_string of expr for cell, with a SIGFPE turned into an error
// and 0 or "". Nothing in this frame owns memory through a destructor: the fault
// jumps back into it.
static GuardedResult guarded_eval(Cell *cell, ExprNode *expr, bool want_string) {
  eval_error = EVAL_OK;
  if (!fpe_possible())
    return guarded_plain(expr, want_string);
  guarded_cell = cell;
  FpeRecovery point;
  fpe_push(&point);
  if (sigsetjmp(point.jump, 1) != 0) {
    guard_fault(&point);
    fpe_pop(&point);
    return {0.0, want_string ? zarnxstrdup("") : nullptr};
  }
  eval_error = EVAL_OK;
  GuardedResult result = guarded_plain(expr, want_string);
  fpe_pop(&point);
  return result;
}

static double guarded_number(Cell *cell, ExprNode *expr) {
  return guarded_eval(cell, expr, false).number;
}

static char *guarded_string(Cell *cell, ExprNode *expr) {
  return guarded_eval(cell, expr, true).text;
}

// The cell's error state follows the evaluation just made.
static void cell_take_error(Cell *cell) {
  if (cell->error == eval_error)
    return;
  cell->flags |= CELL_CHANGED;
  changed_count++;
  modified++;
  redraw_all++;
  cell->error = static_cast<uint8_t>(eval_error);
  recalc_note_cell(cell);
}

// --- let ---

// With "set prescale" a whole number typed in is taken as hundredths.
static double prescaled(double v) {
  if (loading_depth == 0 && prescale < 0.9999999 && v == floor(v))
    return v * prescale;
  return v;
}

// The cell's old formula goes: to the undo record that was lent it, or freed.
static void cell_drop_expr(Cell *cell, UndoExprLoan *loan) {
  ExprNode *old = cell->expr;
  cell->expr = nullptr;
  if (!old || old != loan->expr || !undo_expr_take(loan))
    free_expr(old);
}

// The old formula stays in the cell: the record lent it keeps a copy.
static void cell_settle_loan(UndoExprLoan *loan) {
  if (loan->expr)
    undo_expr_copy(loan);
}

static void cell_store_constant(Cell *cell, ExprNode *expr, double v, UndoExprLoan *loan) {
  cell->value = prescaled(v);
  if (!(cell->flags & CELL_STREXPR))
    cell_drop_expr(cell, loan);
  free_expr(expr);
}

static void cell_store_formula(Cell *cell, ExprNode *expr, UndoExprLoan *loan) {
  cell_drop_expr(cell, loan);
  cell->expr = expr;
  cell->flags &= static_cast<uint16_t>(~CELL_STREXPR);
}

// The cell's formula is lent to its undo record (no copy) until it is dropped.
void assign_formula(Cell *cell, ExprNode *expr) {
  UndoExprLoan loan = undo_note_cell_lending(cell);
  undo_note_refs(expr);
  int constant = is_constant_expr(expr);
  double v = 0.0;
  if (!loading_depth || constant) {
    expr_illegal = 0;
    if (expr && expr->op == OP_NUMBER) {  // a plain number cannot fault
      eval_error = EVAL_OK;
      v = expr->e.k;
    } else {
      v = guarded_number(cell, expr);
    }
    v = eval_cell_value(v);
    cell_take_error(cell);
    if (expr_illegal) {
      free_expr(expr);
      cell_settle_loan(&loan);
      return;
    }
  }
  if (constant)
    cell_store_constant(cell, expr, v, &loan);
  else
    cell_store_formula(cell, expr, &loan);
  cell_settle_loan(&loan);
  changed_count++;
  modified++;
  cell->flags |= CELL_VALID | CELL_CHANGED;
  recalc_note_formula(cell);
}

// assign_formula of a plain number, without the node: what a loaded "let A0 = 5"
// line does.
void assign_number(Cell *cell, double v) {
  UndoExprLoan loan = undo_note_cell_lending(cell);
  expr_illegal = 0;
  eval_error = EVAL_OK;
  v = eval_cell_value(v);
  cell_take_error(cell);
  cell_store_constant(cell, nullptr, v, &loan);
  cell_settle_loan(&loan);
  changed_count++;
  modified++;
  cell->flags |= CELL_VALID | CELL_CHANGED;
  recalc_note_formula(cell);
}

// --- label, leftstring, rightstring ---

static void cell_store_string_formula(Cell *cell, ExprNode *expr, int align) {
  free_expr(cell->expr);
  cell->expr = expr;
  cell->flags |= CELL_STREXPR | CELL_CHANGED;
  if (align == -1)
    cell->flags |= CELL_LEFT;
  else
    cell->flags &= static_cast<uint16_t>(~CELL_LEFT);
  if (align == 0)
    cell->flags |= CELL_CENTRE;
  else
    cell->flags &= static_cast<uint16_t>(~CELL_CENTRE);
  redraw_all++;
  changed_count++;
  modified++;
  recalc_note_formula(cell);
}

// assign_string of a string constant, without the node: what a loaded
// 'label A0 = "text"' line does. Evaluating a constant is only a copy of it,
// and the text is copied again into the label.
void assign_label(Cell *cell, const char *text, int align) {
  undo_note_cell(cell);
  expr_illegal = 0;
  eval_error = EVAL_OK;
  cell_take_error(cell);
  set_label(cell, text, align);
  if (cell->flags & CELL_STREXPR) {
    free_expr(cell->expr);
    cell->expr = nullptr;
    cell->flags &= static_cast<uint16_t>(~CELL_STREXPR);
  }
  recalc_note_cell(cell);
}

// A constant whose evaluation failed (@fmt of a number that failed) keeps its
// formula beside its text: the text alone would save as a label without the error.
void assign_string(Cell *cell, ExprNode *expr, int align) {
  undo_note_cell(cell);
  undo_note_refs(expr);
  expr_illegal = 0;
  char *s = guarded_string(cell, expr);
  cell_take_error(cell);
  bool constant = is_constant_expr(expr);
  if (expr_illegal || !constant || cell->error != EVAL_OK) {
    if (constant && !expr_illegal)
      set_label(cell, s, align);
    if (s)
      zarnxfree(s);
    if (expr_illegal)
      free_expr(expr);
    else
      cell_store_string_formula(cell, expr, align);
    return;
  }
  set_label(cell, s, align);
  if (s)
    zarnxfree(s);
  free_expr(expr);
  if (cell->flags & CELL_STREXPR) {
    free_expr(cell->expr);
    cell->expr = nullptr;
    cell->flags &= static_cast<uint16_t>(~CELL_STREXPR);
  }
  recalc_note_cell(cell);
}
