// The formula language beyond trees and tokens: the grammar with its statement
// actions, numeric and string evaluation, recalculation and assignment, and
// expressions turned back into text.
#pragma once
#include "formula/expr.h"

// --- grammar ---
// Parses and executes the line in line_buf from line_pos: 0 accepted (also after a
// syntax error it skipped), 1 gave up (too deeply nested).
int parse_line();
// Reports a parse error as "%s: %.*s<=%s" unless a message is already showing.
void parse_error(const char *message);
extern int parse_error_count;  // parse errors reported (shown or not), from start-up

// --- evaluation ---
extern int eval_error;        // EVAL_* of the formula being evaluated
extern int expr_illegal;      // a node kind the evaluator does not accept was met
extern int my_row, my_col;    // cell being recalculated (@myrow, @mycol)
extern int numiter;           // sweep in progress, from 1 (@numiter)
extern int rndinfinity;       // 1: @rnd and @round round halves up
extern int extfun;            // 1: @ext may run commands
extern char *ext_result;      // last line read from an external command, or null

double eval_number(ExprNode *node);
char *eval_string(ExprNode *node);  // heap string owned by the caller, or null
double finfunc(int kind, double a, double b, double c);
double round_half_even(double value);
double math_call1(double (*f)(double), double x);
double math_call2(double (*f)(double, double), double x, double y);
int expr_type(ExprNode *node);  // 1 numeric, 2 string

// --- recalculation and assignment ---
// The values of calc_order, as "set bycols" and "set byrows" store them (and the
// files keep them); recalculation and fill refuse any other value.
enum { ORDER_BY_COLS = 1, ORDER_BY_ROWS = 2 };
extern int autocalc;        // 1: recalculate after every change (default)
extern int calc_order;      // ORDER_BY_ROWS (default) or ORDER_BY_COLS
extern int iterations;      // most sweeps of one recalculation, default 10, >= 1
extern double prescale;     // 1.0, or 0.01 after "set prescale"
extern int loading_depth;   // non-zero while a file's lines are executed
// 0 (default): a sweep evaluates only the formulas whose inputs changed; 1: every
// formula, the reference the tests compare with. Both give the same sheet.
extern int recalc_full;
extern long recalc_evaluations;  // formulas evaluated by recalculations, from start-up

// Recalculates the whole sheet; returns non-zero when any value changed.
int recalc();
void set_iteration_limit(int n);
void assign_formula(Cell *cell, ExprNode *expr);            // takes ownership of expr
void assign_string(Cell *cell, ExprNode *expr, int align);  // takes ownership of expr

// --- expression to text (appends to line_buf at line_pos) ---
void expr_to_text(ExprNode *node, int context);
void formula_text_of_cell(int row, int col);
void edit_line_let(int row, int col);
void edit_line_label(int row, int col);
void edit_line_fmt(int row, int col);
