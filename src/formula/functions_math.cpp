// Mathematical functions, the guarded C-library calls that turn errno into an
// evaluation error, modulo, and the rounding rules of @rnd and @round.
#include <cerrno>
#include <cmath>
#include "formula/eval_functions.h"

// --- guarded C-library calls ---

// The C library reports ERANGE for a result that underflows to 0 or a subnormal
// as well as for one that overflows: only the overflow (and every domain or pole
// error, whose results are not finite) is a failure.
static void math_check_errno(double result) {
  if (errno == 0 || (errno == ERANGE && std::isfinite(result)))
    return;
  eval_error = EVAL_ERROR;
}

double math_call1(double (*f)(double), double x) {
  errno = 0;
  double result = f(x);
  math_check_errno(result);
  return result;
}

double math_call2(double (*f)(double, double), double x, double y) {
  errno = 0;
  double result = f(x, y);
  math_check_errno(result);
  return result;
}

// A formula's final value: one that is not a finite number (an overflow in the
// arithmetic, NaN from a function) is an error; a negative zero becomes 0, so
// that nothing shows or saves "-0".
double eval_cell_value(double x) {
  if (!std::isfinite(x) && eval_error == EVAL_OK)
    eval_error = EVAL_ERROR;
  return x == 0.0 ? 0.0 : x;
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
