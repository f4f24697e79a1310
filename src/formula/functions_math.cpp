// Mathematical functions, the guarded C-library calls that turn errno into an
// evaluation error, modulo, and the rounding rules of @rnd and @round.
#include <cerrno>
#include <cmath>
#include "formula/eval_functions.h"

// --- guarded C-library calls ---

double math_call1(double (*f)(double), double x) {
  errno = 0;
  double result = f(x);
  if (errno != 0)
    eval_error = EVAL_ERROR;
  return result;
}

double math_call2(double (*f)(double, double), double x, double y) {
  errno = 0;
  double result = f(x, y);
  if (errno != 0)
    eval_error = EVAL_ERROR;
  return result;
}

// --- the functions ---

double math_function(int op, double x) {
  switch (op) {
  case OP_ACOS: return math_call1(acos, x);
  case OP_ASIN: return math_call1(asin, x);
  case OP_ATAN: return math_call1(atan, x);
  case OP_CEIL: return math_call1(ceil, x);
  case OP_COS: return math_call1(cos, x);
  case OP_EXP: return math_call1(exp, x);
  case OP_FABS: case OP_ABS: return math_call1(fabs, x);
  case OP_FLOOR: return math_call1(floor, x);
  case OP_LN: return math_call1(log, x);
  case OP_LOG: return math_call1(log10, x);
  case OP_SIN: return math_call1(sin, x);
  case OP_SQRT: return math_call1(sqrt, x);
  case OP_TAN: return math_call1(tan, x);
  case OP_DTR: return x * 0.017453292519943295;
  case OP_RTD: return x * 57.29577951308232;
  default: eval_error = EVAL_ERROR; return 0.0;
  }
}

double math_function2(int op, double x, double y) {
  switch (op) {
  case OP_HYPOT: return math_call2(hypot, x, y);
  case OP_ATAN2: return math_call2(atan2, x, y);
  case OP_POWF: return math_call2(pow, x, y);
  default: eval_error = EVAL_ERROR; return 0.0;
  }
}

// a % b on the floors of both sides: a - b * floor(a / b); by zero is an error.
double eval_mod(double left, double right) {
  double a = floor(left), b = floor(right);
  if (b == 0.0) {
    eval_error = EVAL_ERROR;
    return 0.0;
  }
  return a - b * floor(a / b);
}

// --- rounding ---

double round_half_even(double value) {
  double f = floor(value);
  double frac = value - f;
  if (frac < 0.5)
    return f;
  if (frac > 0.5)
    return ceil(value);
  return f == 2.0 * floor(f / 2.0) ? f : ceil(value);
}

// @rnd: halves to even, or up with rndinfinity (also for negative numbers).
double eval_rnd(double x) {
  if (!rndinfinity)
    return round_half_even(x);
  double f = floor(x);
  return x - f < 0.5 ? f : ceil(x);
}

// @round(x, places): the @rnd rule applied to x scaled by 10^places. The scale
// stops changing once it has overflowed to infinity or reached 0, so a huge
// count ends at once with the same result.
double eval_round(double x, int places) {
  double scale = 1.0;
  for (int i = 0; i < places && scale != HUGE_VAL; i++)
    scale *= 10.0;
  for (int i = 0; i > places && scale != 0.0; i--)
    scale /= 10.0;
  return eval_rnd(x * scale) / scale;
}
