// The numeric evaluator: eval_number walks a formula tree and dispatches each
// node kind to its operator or function. Nothing here allocates for numeric
// formulas, and no local owns memory: a SIGFPE may jump straight out of it.
#include <cmath>
#include <cstring>
#include "formula/eval_functions.h"
#include "formula/lexer.h"
#include "frontend.h"

// --- operators ---

static double number_ref(const ExprCell *ref) {
  const Cell *cell = ref->cell;
  if (cell->error)
    eval_error = EVAL_INVALID;
  return cell->value;
}

static double number_div(ExprNode *node) {
  double left = eval_number(expr_left(node));
  double right = eval_number(expr_right(node));
  if (right == 0.0) {
    eval_error = EVAL_ERROR;
    return 0.0;
  }
  return left / right;
}

static double number_pow(ExprNode *node) {
  double right = eval_number(expr_right(node));
  double left = eval_number(expr_left(node));
  return math_call2(pow, left, right);
}

static double number_and(ExprNode *node) {
  if (eval_number(expr_left(node)) == 0.0)
    return 0.0;
  return eval_number(expr_right(node)) == 0.0 ? 0.0 : 1.0;
}

static double number_or(ExprNode *node) {
  if (eval_number(expr_left(node)) != 0.0)
    return 1.0;
  return eval_number(expr_right(node)) != 0.0 ? 1.0 : 0.0;
}

// left = condition, right = a pair node holding the two branches
static double number_choose(ExprNode *node) {
  ExprNode *pair = expr_right(node);
  if (!pair)
    return eval_number(nullptr);
  if (eval_number(expr_left(node)) != 0.0)
    return eval_number(expr_left(pair));
  return eval_number(expr_right(pair));
}

static double number_illegal() {
  show_error("Illegal numeric expression");
  expr_illegal = 1;
  eval_error = EVAL_ERROR;
  return 0.0;
}

// --- functions with more than one argument ---

// Second argument first, then the first, as the functions are written.
static double number_math2(ExprNode *node) {
  double y = eval_number(expr_right(node));
  double x = eval_number(expr_left(node));
  return math_function2(node->op, x, y);
}

// @round(value, places): the places are evaluated first.
static double number_round(ExprNode *node) {
  int places = eval_trunc_int(eval_number(expr_right(node)));
  return eval_round(eval_number(expr_left(node)), places);
}

// @pv, @fv, @pmt: left = a, right = (b, c); evaluated c, b, a.
static double number_financial(ExprNode *node) {
  ExprNode *pair = expr_right(node);
  double c = eval_number(pair ? expr_right(pair) : nullptr);
  double b = eval_number(pair ? expr_left(pair) : nullptr);
  double a = eval_number(expr_left(node));
  return finfunc(node->op, a, b, c);
}

// @ston(text): the leading number of the text.
static double number_ston(ExprNode *node) {
  char *text = eval_string(expr_right(node));
  if (!text)
    return 0.0;
  double value = 0.0;
  scan_number(text, &value);
  zarnxfree(text);
  return value;
}

// @eqs(a, b): byte-for-byte equality of two texts.
static double number_eqs(ExprNode *node) {
  char *a = eval_string(expr_left(node));
  char *b = eval_string(expr_right(node));
  double result = (!a || !b) ? (!a && !b) : strcmp(a, b) == 0;
  if (a) zarnxfree(a);
  if (b) zarnxfree(b);
  return result;
}

// @dts(month, day, year): left = month, right = (day, year); year first.
static double number_dts(ExprNode *node) {
  ExprNode *pair = expr_right(node);
  double year = eval_number(pair ? expr_right(pair) : nullptr);
  double day = eval_number(pair ? expr_left(pair) : nullptr);
  double month = eval_number(expr_left(node));
  return dts_value(month, day, year);
}

// @tts(hour, minute, second): left = hour, right = (minute, second).
static double number_tts(ExprNode *node) {
  ExprNode *pair = expr_right(node);
  double second = eval_number(pair ? expr_right(pair) : nullptr);
  double minute = eval_number(pair ? expr_left(pair) : nullptr);
  double hour = eval_number(expr_left(node));
  return tts_value(hour, minute, second);
}

// @hlookup/@vlookup: left = (key, offset), right = the range operand.
static double number_hvlookup(ExprNode *node) {
  ExprNode *pair = expr_left(node);
  int offset = eval_trunc_int(eval_number(pair ? expr_right(pair) : nullptr));
  return lookup_value(node->op, pair ? expr_left(pair) : nullptr, offset, &expr_right(node)->e.r);
}

// --- the dispatcher ---

// Everything but the few kinds that make up most formulas; kept out of line so
// that eval_number itself stays small.
__attribute__((noinline)) static double number_other(ExprNode *node) {
  switch (node->op) {
  case OP_DIV: return number_div(node);
  case OP_MOD: {
    double left = eval_number(expr_left(node));
    return eval_mod(left, eval_number(expr_right(node)));
  }
  case OP_POW: case OP_POWF: return number_pow(node);
  case OP_LT: {
    double left = eval_number(expr_left(node));
    return left < eval_number(expr_right(node));
  }
  case OP_EQ: {
    double left = eval_number(expr_left(node));
    return left == eval_number(expr_right(node));
  }
  case OP_GT: {
    double left = eval_number(expr_left(node));
    return left > eval_number(expr_right(node));
  }
  case OP_AND: return number_and(node);
  case OP_OR: return number_or(node);
  case OP_NOT: return eval_number(expr_right(node)) == 0.0;
  case OP_NEG: return -eval_number(expr_right(node));
  case OP_FIXED: return eval_number(expr_right(node));
  case OP_COND: case OP_IF: return number_choose(node);

  case OP_SUM: case OP_PROD: case OP_AVG: case OP_COUNT: case OP_STDDEV:
  case OP_RANGE_MAX: case OP_RANGE_MIN:
    return range_function(node->op, &node->e.r);
  case OP_MAX: case OP_MIN: return list_extreme(node->op, node);

  case OP_ACOS: case OP_ASIN: case OP_ATAN: case OP_CEIL: case OP_COS: case OP_EXP:
  case OP_FABS: case OP_ABS: case OP_FLOOR: case OP_LN: case OP_LOG: case OP_SIN:
  case OP_SQRT: case OP_TAN: case OP_DTR: case OP_RTD:
    return math_function(node->op, eval_number(expr_right(node)));
  case OP_HYPOT: case OP_ATAN2: return number_math2(node);
  case OP_RND: return eval_rnd(eval_number(expr_right(node)));
  case OP_ROUND: return number_round(node);
  case OP_PV: case OP_FV: case OP_PMT: return number_financial(node);
  case OP_STON: return number_ston(node);
  case OP_EQS: return number_eqs(node);

  case OP_INDEX: return index_value(expr_left(node), &expr_right(node)->e.r);
  case OP_LOOKUP: return lookup_value(OP_LOOKUP, expr_left(node), 0, &expr_right(node)->e.r);
  case OP_HLOOKUP: case OP_VLOOKUP: return number_hvlookup(node);
  case OP_NVAL: return nval_value(expr_left(node), expr_right(node));

  case OP_NOW: return now_value();
  case OP_HOUR: case OP_MINUTE: case OP_SECOND: case OP_MONTH: case OP_DAY: case OP_YEAR:
    return time_field(node->op, eval_number(expr_right(node)));
  case OP_DTS: return number_dts(node);
  case OP_TTS: return number_tts(node);

  case OP_MYROW: return my_row;
  case OP_MYCOL: return my_col;
  case OP_NUMITER: return numiter;

  // Matrix operations are menu commands; inside a formula they are kept as
  // written but have no value.
  case OP_MATRIX_ADD: case OP_MATRIX_SUB: case OP_MATRIX_INV: case OP_MATRIX_MULT:
  case OP_MATRIX_TRANS:
    eval_error = EVAL_ERROR;
    return 0.0;
  default: return number_illegal();
  }
}

// An operand: constants and references are read in place, anything else is
// evaluated. Saves a call for the leaves, which are half of every tree.
static inline double number_operand(ExprNode *node) {
  if (node && node->op == OP_NUMBER)
    return node->e.k;
  if (node && node->op == OP_REF)
    return number_ref(&node->e.v);
  return eval_number(node);
}

// The left operand is always evaluated before the right one.
double eval_number(ExprNode *node) {
  if (!node) {
    eval_error = EVAL_INVALID;
    return 0.0;
  }
  double left;
  switch (node->op) {
  case OP_NUMBER: return node->e.k;
  case OP_REF: return number_ref(&node->e.v);
  case OP_ADD:
    left = number_operand(expr_left(node));
    return left + number_operand(expr_right(node));
  case OP_SUB:
    left = number_operand(expr_left(node));
    return left - number_operand(expr_right(node));
  case OP_MUL:
    left = number_operand(expr_left(node));
    return left * number_operand(expr_right(node));
  default: return number_other(node);
  }
}
