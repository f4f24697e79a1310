// TEMPORARY: placeholders for evaluation, recalculation and assignment until they
// are built; the helper that builds them deletes this file.
#include <cmath>
#include "formula/formula.h"
#include "frontend.h"
// Evaluation yields a value only for literal nodes, and the assign functions swap a cell's
// expression and count the change without evaluating it.
double eval_number(ExprNode *node) { return node && node->op == OP_NUMBER ? node->e.k : 0.0; }
char *eval_string(ExprNode *node) { return node && node->op == OP_STRING ? zarnxstrdup(node->e.s) : nullptr; }
double finfunc(int, double, double, double) { return 0.0; }
// Ties go to even only in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
double round_half_even(double v) { return std::nearbyint(v); }
double math_call1(double (*f)(double), double x) { return f(x); }
double math_call2(double (*f)(double, double), double x, double y) { return f(x, y); }
int expr_type(ExprNode *) { return 1; }
int recalc() { return 0; }
void set_iteration_limit(int n) { iterations = n < 1 ? 1 : n; }
void assign_formula(Cell *cell, ExprNode *expr) {
  // The cell owns its tree; the old one is freed first, so expr must not be that tree.
  free_expr(cell->expr);
  cell->expr = expr;
  cell->flags |= CELL_VALID | CELL_CHANGED;
  changed_count++;
  modified++;
}
void assign_string(Cell *cell, ExprNode *expr, int) {
  free_expr(cell->expr);
  cell->expr = expr;
  // CELL_STREXPR makes a sweep call eval_string, not eval_number.
  cell->flags |= CELL_STREXPR | CELL_CHANGED;
  changed_count++;
  modified++;
}
